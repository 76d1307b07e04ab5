// The "/ih" information box: what the program is built from.
#pragma once

#include <string>

namespace grimlode {

std::string informationText();
void showInformationBox();

}  // namespace grimlode
