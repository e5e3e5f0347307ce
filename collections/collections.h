// The collections: lists, maps, sets and ordered sets, and the protocol every
// collection and index shares.
#pragma once

#include "collections/Collection_any.h"
#include "collections/CollectionsModule.h"
#include "collections/Counting.h"
#include "collections/Index_any.h"
#include "collections/List.h"
#include "collections/ListIndex.h"
#include "collections/Map.h"
#include "collections/MapIndex.h"
#include "collections/OrderedSet.h"
#include "collections/Set.h"
#include "collections/MemberLinks.h"
#include "collections/TypePredicates.h"
