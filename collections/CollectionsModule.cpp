// The collections module: types, symbols and classes, registered by the
// bootstrap of the object foundation as its last step.
#include "collections/CollectionsModule.h"

#include "collections/ArchiveExpressions.h"
#include "collections/Array.h"
#include "collections/Collection_any.h"
#include "collections/Index_any.h"
#include "collections/List.h"
#include "collections/ListIndex.h"
#include "collections/ListShuffler.h"
#include "collections/Map.h"
#include "collections/MapIndex.h"
#include "collections/OrderedSet.h"
#include "collections/Permutation.h"
#include "collections/Set.h"
#include "collections/String.h"

namespace cohort {

// Untyped type handles. collectionsTypes below holds their addresses, so registering the module
// fills them in; until then they are null.
id Offsets, ForEach, Collection, Index, DefaultMember, MemberBlock, ListIndex, CompareFunction,
    KeyedCollection, KeyedCollectionIndex, MemberSlot, MapIndex, OutputStream, InputStream,
    ArchiverKeyword, ArchiverArray, ArchiverValue, ArchiverPair, PermutationItem, Permutation,
    PermutedIndex;
// For these handles the type table holds the address of the `handle` member. The template argument
// is the C++ class that createWith answers for that type.
TypeHandle<Array_c> Array;
TypeHandle<List_any> List;
TypeHandle<Set_c> Set;
TypeHandle<OrderedSet_c> OrderedSet;
TypeHandle<Map_c> Map;
TypeHandle<String_c> String;
TypeHandle<ListShuffler_c> ListShuffler;

// Listed in collectionsSymbols: the Symbol_c ones after an 'S' mark and the Error_c ones after the
// 'E' mark.
Symbol_c *Start, *End, *Between, *Removed, *Member;
Error_c *OffsetOutOfRange, *NoMembers, *AlreadyAtEnd, *AlreadyAtStart, *InvalidIndexLoc,
    *InvalidLocSymbol;
// These come after the second 'S' mark as well, and collectionsInitialize assigns them again with
// symbols of its own.
Symbol_c *ArchiverLiteral, *ArchiverQuote, *ArchiverEOL, *ArchiverDot;

namespace {

// Each entry gives the type's name, the handle it fills, and the names the type takes in, with
// CREATABLE marking the types a caller can create. Every name from this table that an entry lists
// stands above that entry: Permutation lists Collection and Array, and OrderedSet lists List.
const TypeDecl collectionsTypes[] = {
    {"Offsets", &Offsets, ""},
    {"ForEach", &ForEach, ""},
    {"Collection", &Collection, "Create SetInitialValue Copy Drop Offsets ForEach"},
    {"Index", &Index, "DefinedObject Drop"},
    {"DefaultMember", &DefaultMember, ""},
    {"MemberBlock", &MemberBlock, ""},
    {"Array", &Array.handle, "Collection CREATABLE DefaultMember MemberBlock"},
    {"List", &List.handle, "Collection CREATABLE"},
    {"ListIndex", &ListIndex, "Index"},
    {"CompareFunction", &CompareFunction, ""},
    {"KeyedCollection", &KeyedCollection, "Collection CompareFunction"},
    {"KeyedCollectionIndex", &KeyedCollectionIndex, "Index"},
    {"MemberSlot", &MemberSlot, ""},
    {"Set", &Set.handle, "CREATABLE"},
    {"OrderedSet", &OrderedSet.handle, "List CREATABLE"},
    {"Map", &Map.handle, "KeyedCollection CREATABLE"},
    {"MapIndex", &MapIndex, "KeyedCollectionIndex"},
    {"OutputStream", &OutputStream, "Create Drop CREATABLE"},
    {"ArchiverKeyword", &ArchiverKeyword, "Create Drop CREATABLE"},
    {"ArchiverArray", &ArchiverArray, "Create Drop CREATABLE"},
    {"ArchiverValue", &ArchiverValue, "Create Drop CREATABLE"},
    {"ArchiverPair", &ArchiverPair, "Create Drop CREATABLE"},
    {"String", &String.handle, "Create Drop Copy CREATABLE"},
    {"ListShuffler", &ListShuffler.handle, "Create Drop CREATABLE"},
    {"PermutationItem", &PermutationItem, "CREATABLE Create"},
    {"Permutation", &Permutation, "Collection CREATABLE Create Array"},
    {"PermutedIndex", &PermutedIndex, "Index"},
};

// The marks split the entries by kind: those after an 'S' are symbols, and those after the 'E' are
// errors.
const SymbolDecl collectionsSymbols[] = {
    COHORT_SYMBOL_MARK('S'),
    COHORT_SYMBOL(Start),
    COHORT_SYMBOL(End),
    COHORT_SYMBOL(Between),
    COHORT_SYMBOL(Removed),
    COHORT_SYMBOL(Member),
    COHORT_SYMBOL_MARK('E'),
    COHORT_SYMBOL(OffsetOutOfRange),
    COHORT_SYMBOL(NoMembers),
    COHORT_SYMBOL(AlreadyAtEnd),
    COHORT_SYMBOL(AlreadyAtStart),
    COHORT_SYMBOL(InvalidIndexLoc),
    COHORT_SYMBOL(InvalidLocSymbol),
    COHORT_SYMBOL_MARK('S'),
    COHORT_SYMBOL(ArchiverLiteral),
    COHORT_SYMBOL(ArchiverQuote),
    COHORT_SYMBOL(ArchiverEOL),
    COHORT_SYMBOL(ArchiverDot),
};

// In registration order.
Class* (*const collectionsClasses[])() = {
    &Array_c::classRecord,
    &ArrayIndex_c::classRecord,
    &Collection_any::classRecord,
    &Index_any::classRecord,
    &PermutedIndex_c::classRecord,
    &ArchiverKeyword_c::classRecord,
    &ArchiverArray_c::classRecord,
    &ArchiverValue_c::classRecord,
    &ArchiverPair_c::classRecord,
    &List_any::classRecord,
    &ListIndex_any::classRecord,
    &List_linked::classRecord,
    &ListIndex_linked::classRecord,
    &List_mlinks::classRecord,
    &ListIndex_mlinks::classRecord,
    &ListShuffler_c::classRecord,
    &Map_c::classRecord,
    &MapIndex_c::classRecord,
    &OrderedSet_c::classRecord,
    &OrderedSetIndex_c::classRecord,
    &OutputStream_c::classRecord,
    &Set_c::classRecord,
    &SetIndex_c::classRecord,
    &PermutationItem_c::classRecord,
    &Permutation_c::classRecord,
    &String_c::classRecord,
};

// Ties every CREATABLE type, and also PermutedIndex, to the class that implements it. List is tied
// to three classes: List_any, List_linked and List_mlinks. Types such as Collection and Index get
// no class here.
void collectionsImplement() {
    setTypeImplemented(Array_c::classRecord(), Array);
    setTypeImplemented(List_any::classRecord(), List);
    setTypeImplemented(List_linked::classRecord(), List);
    setTypeImplemented(List_mlinks::classRecord(), List);
    setTypeImplemented(Map_c::classRecord(), Map);
    setTypeImplemented(Set_c::classRecord(), Set);
    setTypeImplemented(OrderedSet_c::classRecord(), OrderedSet);
    setTypeImplemented(String_c::classRecord(), String);
    setTypeImplemented(OutputStream_c::classRecord(), OutputStream);
    setTypeImplemented(ArchiverKeyword_c::classRecord(), ArchiverKeyword);
    setTypeImplemented(ArchiverValue_c::classRecord(), ArchiverValue);
    setTypeImplemented(ArchiverArray_c::classRecord(), ArchiverArray);
    setTypeImplemented(ArchiverPair_c::classRecord(), ArchiverPair);
    setTypeImplemented(Permutation_c::classRecord(), Permutation);
    setTypeImplemented(PermutationItem_c::classRecord(), PermutationItem);
    // PermutedIndex has no CREATABLE in its table entry but is tied all the same; beginPermuted
    // makes it through its type.
    setTypeImplemented(PermutedIndex_c::classRecord(), PermutedIndex);
    setTypeImplemented(ListShuffler_c::classRecord(), ListShuffler);
}

// Makes a Symbol_c named `name` in globalZone through create_setName, whose id answer is cast back
// to the symbol class.
Symbol_c* archiverSymbol(const char* name) {
    return static_cast<Symbol_c*>(
        Symbol_c::create_setName(static_cast<Class*>(Symbol), globalZone, name));
}

// Runs as the descriptor's initialize hook. Each marker becomes a symbol named after its variable.
void collectionsInitialize() {
    // The archive reader uses its own copies, made where start-up objects live.
    ArchiverLiteral = archiverSymbol("ArchiverLiteral");
    ArchiverQuote = archiverSymbol("ArchiverQuote");
    ArchiverEOL = archiverSymbol("ArchiverEOL");
    ArchiverDot = archiverSymbol("ArchiverDot");
}

// The fields in order are a false flag, the module's name, the implement and initialize hooks, and
// then each table with its length. std::size keeps each length in step when entries are added.
ModuleDescriptor collectionsDescriptor = {
    false,
    "collections",
    &collectionsImplement,
    &collectionsInitialize,
    collectionsTypes,
    std::size(collectionsTypes),
    collectionsSymbols,
    std::size(collectionsSymbols),
    collectionsClasses,
    std::size(collectionsClasses),
};

// The bootstrap registers the module through this pointer.
[[maybe_unused]] const bool hookedUp = (collectionsModule = &collectionsDescriptor, true);

} // namespace

} // namespace cohort
