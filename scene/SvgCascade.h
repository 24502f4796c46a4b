// The cascade of styles: the properties an element is drawn with.
#pragma once

#include "SvgWalk.h"

#include <string>

namespace sorvel::svg {

// The element's properties: the parent's inherited ones, then its
// presentation attributes, the style sheet's rules and its style attribute;
// a declaration of a value its property does not take is left out.
Properties cascade(Walk& walk, const pugi::xml_node& node, const Properties& parent);
// A property's value, its initial value where it is not set.
std::string property(const Properties& properties, const std::string& name);
// An opacity property's value (the cascade has checked it).
double number(const Properties& properties, const std::string& name);

}  // namespace sorvel::svg
