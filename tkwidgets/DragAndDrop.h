// BLT drag and drop for probe widgets: a widget becomes a drag source whose
// data comes from a package provider (its package: or package:arg:), or a
// drop target whose "id" handler runs a command. Mouse button 1 drags.
// The command forms follow the BLT in use (TkExtra's newBLTp).
#pragma once

namespace cohort {

class Widget;
class Object;

// A drag source carrying what `provider` answers to package: the widget.
void makeDragSource(Widget* widget, Object* provider);
// A drag source carrying argument `arg` (package:arg:).
void makeArgDragSource(Widget* widget, Object* provider, int arg);
// A drop target; `handler` is the Tcl script run on a drop (%W is the target).
void makeDropTarget(Widget* widget, const char* handler);

} // namespace cohort
