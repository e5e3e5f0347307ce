// The collections module: its type handles and symbols.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

// Type handles. A creatable type's handle designates the creating-phase class
// of its implementation once the module is registered.
extern id Offsets, ForEach, Collection, Index, DefaultMember, MemberBlock, Array, List, ListIndex,
    CompareFunction, KeyedCollection, KeyedCollectionIndex, MemberSlot, Set, OrderedSet, Map,
    MapIndex, OutputStream, InputStream, ArchiverKeyword, ArchiverArray, ArchiverValue,
    ArchiverPair, String, ListShuffler, PermutationItem, Permutation, PermutedIndex;

// Index locations. Between is declared but no index reports it.
extern Symbol_c *Start, *End, *Between, *Removed, *Member;

// Index errors; none carries a message text.
extern Error_c *OffsetOutOfRange, *NoMembers, *AlreadyAtEnd, *AlreadyAtStart, *InvalidIndexLoc,
    *InvalidLocSymbol;

// Markers of the archive reader.
extern Symbol_c *ArchiverLiteral, *ArchiverQuote, *ArchiverEOL, *ArchiverDot;

} // namespace cohort
