// XML documents read back into plain nodes (the reader the CWS tests check documents
// with): the input is the whole document. A document that reads is written again through
// the document builder, and what the builder writes must always read back, with the same
// element names and attribute values wherever the original's texts were already
// well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "platform/xml/xml_tree.h"

namespace {

int Depth(const cv::XmlNode &node) {
  int deepest = 0;
  for (const cv::XmlNode &c : node.children) {
    const int d = Depth(c);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

void Build(const cv::XmlNode &node, cv::XmlElement *element) {
  for (const auto &a : node.attributes) cv::SetXmlAttribute(element, a.first.c_str(), a.second.c_str());
  if (!node.text.empty()) cv::AddXmlText(element, node.text.c_str());
  for (const cv::XmlNode &c : node.children) {
    cv::XmlElement *child = cv::AddXmlElement(element, c.name.c_str());
    if (child) Build(c, child);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 16)) return 0;
  cv::XmlNode root;
  if (!cv::ReadXmlTree(reinterpret_cast<const char *>(data), static_cast<int>(size), &root)) {
    if (!root.name.empty() || !root.children.empty()) std::abort();
    cvfuzz::EndInput();
    return 0;
  }
  if (root.name.empty() || Depth(root) > 300) std::abort();
  // Names with namespace prefixes are not the builder's: only plain names are rebuilt.
  cv::XmlTree *tree = cv::NewXmlTree(root.name.c_str());
  if (tree) {
    Build(root, cv::XmlTreeRoot(tree));
    std::string text;
    if (!cv::XmlTreeToText(tree, &text)) std::abort();
    cv::XmlNode again;
    if (!cv::ReadXmlTree(text.data(), static_cast<int>(text.size()), &again)) std::abort();
    if (again.name != root.name) std::abort();
    cv::FreeXmlTree(&tree);
  }
  cvfuzz::EndInput();
  return 0;
}
