// The object foundation: objects, classes, creation, zones and events.
#pragma once

#include "defobj/Class.h"
#include "defobj/ClassBuilder.h"
#include "defobj/Create.h"
#include "defobj/Module.h"
#include "defobj/Object.h"
#include "defobj/Object_s.h"
#include "defobj/OutputStream.h"
#include "defobj/SendSite.h"
#include "defobj/Sel.h"
#include "defobj/Symbol.h"
#include "defobj/TypeCode.h"
#include "defobj/TypedValue.h"
#include "defobj/Zone.h"
