/*
 * A frame that builds its buttons as children: each add creates a Button with this panel as
 * parent, sets its text, target and message, and packs it. addButtonName:method: uses the panel's
 * target, which is set with setButtonTarget: while the panel is being set up.
 */
#include "tkwidgets/ButtonPanel.h"

#include "defobj/ClassBuilder.h"
#include "tkwidgets/Button.h"

namespace cohort {

COHORT_DEFINE_CLASS(ButtonPanel) {
    c.setting();
    c.method<&ButtonPanel::setButtonTarget>("setButtonTarget:");
    c.using_();
    c.method<&ButtonPanel::addButtonName_target_method>("addButtonName:target:method:");
    c.method<&ButtonPanel::addButtonName_method>("addButtonName:method:");
    c.ivar<&ButtonPanel::target>("target");
}

void ButtonPanel::setButtonTarget(id aTarget) {
    target = aTarget;
}

Button* ButtonPanel::addButtonName_target_method(const char* text, id aTarget, Sel message) {
    // With no Tk interpreter, nil is returned and no button is made.
    if (!tk()) return nullptr;
    auto* button =
        static_cast<Button*>(Widget::createParent(creationClass(Button::classRecord()), this));
    button->setText(text);
    button->setButtonTarget_method(aTarget, message);
    // Packed as it is added, so buttons appear in the order of the add calls.
    button->pack();
    return button;
}

Button* ButtonPanel::addButtonName_method(const char* text, Sel message) {
    // The target is read when the button is added, so changing it later does not affect buttons
    // already made.
    return addButtonName_target_method(text, target, message);
}

} // namespace cohort
