// The collections module: its type handles and symbols.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class Array_c;
class List_any;
class Set_c;
class OrderedSet_c;
class Map_c;
class String_c;
class ListShuffler_c;

// Type handles. A creatable type's handle designates the creating-phase class
// of its implementation once the module is registered. The handles of the
// types a model makes name their class for C++ (createWith(List, zone) is a
// List_any*).
extern id Offsets, ForEach, Collection, Index, DefaultMember, MemberBlock, ListIndex,
    CompareFunction, KeyedCollection, KeyedCollectionIndex, MemberSlot, MapIndex, OutputStream,
    InputStream, ArchiverKeyword, ArchiverArray, ArchiverValue, ArchiverPair, PermutationItem,
    Permutation, PermutedIndex;
extern TypeHandle<Array_c> Array;
extern TypeHandle<List_any> List;
extern TypeHandle<Set_c> Set;
extern TypeHandle<OrderedSet_c> OrderedSet;
extern TypeHandle<Map_c> Map;
extern TypeHandle<String_c> String;
extern TypeHandle<ListShuffler_c> ListShuffler;

// Index locations. Between is declared but no index reports it.
extern Symbol_c *Start, *End, *Between, *Removed, *Member;

// Index errors; none carries a message text.
extern Error_c *OffsetOutOfRange, *NoMembers, *AlreadyAtEnd, *AlreadyAtStart, *InvalidIndexLoc,
    *InvalidLocSymbol;

// Markers of the archive reader.
extern Symbol_c *ArchiverLiteral, *ArchiverQuote, *ArchiverEOL, *ArchiverDot;

} // namespace cohort

// The classes the typed handles name, complete wherever the handles are
// known (their answers convert to `id`). After the names: Array.h includes
// this header.
#include "collections/Array.h"
#include "collections/List.h"
#include "collections/ListShuffler.h"
#include "collections/Map.h"
#include "collections/OrderedSet.h"
#include "collections/Set.h"
#include "collections/String.h"
