#include "core/utils/xml_nodes.h"

namespace shelvora::xml_nodes {

void forEachElement(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit) {
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element && !visit(node)) return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) return;
        node = node.next_sibling();
    }
}

void forEachElementPruned(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit) {
    pugi::xml_node node = root.first_child();
    while (node) {
        const bool descend = node.type() != pugi::node_element || visit(node);
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) return;
        node = node.next_sibling();
    }
}

std::string innerText(pugi::xml_node node) {
    std::string text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            text += current.value();
        }
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling()) current = current.parent();
        if (current == node) break;
        current = current.next_sibling();
    }
    return text;
}

}  // namespace shelvora::xml_nodes
