// The two-pointer link record of member-linked collections.
//
// A member-linked collection keeps this record inside each member, at the
// collection's member location; member classes declare a field of this type
// (type code {?="memberData"[2^v]}) and reflection skips it. Zones use the
// same record as the header in front of every population object.
#pragma once

#include "defobj/Zone.h"

namespace cohort {

using MemberLinks = PopulationLinks;

// The member whose record sits `location` bytes into it, and back.
inline id memberAtLinks(MemberLinks* links, int location) {
    return reinterpret_cast<id>(reinterpret_cast<char*>(links) - location);
}
inline MemberLinks* linksInMember(id member, int location) {
    return reinterpret_cast<MemberLinks*>(reinterpret_cast<char*>(member) + location);
}

} // namespace cohort
