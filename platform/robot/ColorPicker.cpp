// The robot's answers to the colour picker.
#include <cstdio>

#include "platform/robot.h"

namespace robot {

// Answers the platform's colour picker from a queue: choose and cancel append entries, and respond
// uses up one each time the picker appears. The constructor keeps the previous responder for the
// destructor to put back, so overlapping instances must end in reverse order. The object's address
// is the refcon, so it must stay put while installed.
ColorPickerAnswers::ColorPickerAnswers() {
  PlatformGetColorPickerResponder(&previous_, &previousRefcon_);
  PlatformSetColorPickerResponder(&ColorPickerAnswers::respond, this);
}

ColorPickerAnswers::~ColorPickerAnswers() {
  PlatformSetColorPickerResponder(previous_, previousRefcon_);
  if (next_ < answers_.size())
    fail(std::to_string(answers_.size() - next_) + " colour picker answer(s) queued and never used");
}

void ColorPickerAnswers::choose(RGBColor color) { answers_.emplace_back(color); }

void ColorPickerAnswers::cancel() { answers_.emplace_back(std::nullopt); }

Boolean ColorPickerAnswers::respond(const char* prompt, const RGBColor* initial, RGBColor* chosen, void* refcon) {
  auto* self = static_cast<ColorPickerAnswers*>(refcon);
  // Recorded before the queue is checked, so an unanswered appearance is still in seen_ and its
  // prompt can be quoted below.
  self->seen_.push_back(Seen{prompt ? prompt : "", *initial});
  if (self->next_ >= self->answers_.size()) {
    fail("colour picker \"" + self->seen_.back().prompt + "\" appeared and nothing answers it");
    return false;
  }
  const std::optional<RGBColor>& answer = self->answers_[self->next_++];
  if (!answer) return false;
  *chosen = *answer;
  return true;
}

}  // namespace robot
