#pragma once

#include <functional>
#include <string>

#include <pugixml.hpp>

namespace shelvora::xml_nodes {

// Visits the elements below `root` in document order without recursion, so deeply nested input
// cannot exhaust the stack. The visitor returns false to stop.
void forEachElement(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit);

// Visits the elements below `root` in document order like forEachElement, but never descends
// into an element the visitor returns false for (its siblings and what follows are still visited).
void forEachElementPruned(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit);

// Every piece of character data (text and CDATA) below the node, joined.
std::string innerText(pugi::xml_node node);

}  // namespace shelvora::xml_nodes
