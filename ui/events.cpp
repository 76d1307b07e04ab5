#include "ui/events.h"

namespace grimlode::ui {
namespace {
// One GUI thread only, so a plain flag serves.
bool deliveryOn = false;
}  // namespace

bool eventDeliveryOn() { return deliveryOn; }
void setEventDelivery(bool on) { deliveryOn = on; }

}  // namespace grimlode::ui
