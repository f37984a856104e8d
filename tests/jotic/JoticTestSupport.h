// The export tests' tools: a sink that keeps what the emitters write,
// settings dictionaries written as property-list text, the validation of a
// written document against our grammar (libxml2's RELAX NG, the document
// read without any DTD) and the names of a document's top-level elements.
#pragma once

#include <libxml/parser.h>
#include <libxml/relaxng.h>

#include <cstdarg>
#include <cstdio>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jotic/JoticWriter.h"
#include "platform/cf.h"

namespace jotictest {

// What the capture sink received since the last take().
inline std::string& captured() {
  static std::string text;
  return text;
}
inline int captureOut(int, const char* text, size_t) {
  captured() += text;
  return 0;
}
inline const JoticWriteSink kCapture = {7, captureOut};
inline std::string take() {
  std::string text = std::move(captured());
  captured().clear();
  return text;
}

// A dictionary from the body of a property-list <dict> (the caller
// releases it); a malformed body fails the test.
inline CFDictionaryRef plist(const std::string& body) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), static_cast<CFIndex>(xml.size()));
  CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
  CFRelease(data);
  EXPECT_TRUE(list && CFGetTypeID(list) == CFDictionaryGetTypeID()) << body;
  return static_cast<CFDictionaryRef>(list);
}

// Owns a CF object for the length of a test.
template <typename T>
struct Held {
  T ref;
  explicit Held(T r) : ref(r) {}
  ~Held() {
    if (ref) CFRelease(ref);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  operator T() const { return ref; }
};

inline void collectError(void* messages, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *static_cast<std::string*>(messages) += line;
}

// "" when the text is well-formed and valid against the export's grammar,
// else libxml2's messages.
inline std::string validate(const std::string& xml) {
  // The grammar, read once for the process.
  static const xmlRelaxNGPtr grammar = [] {
    const std::string path = std::string(ORVEL_SHARED_FIXTURES) + "/jotic/jotic-export.rng";
    xmlRelaxNGParserCtxtPtr parser = xmlRelaxNGNewParserCtxt(path.c_str());
    xmlRelaxNGPtr parsed = parser ? xmlRelaxNGParse(parser) : nullptr;
    if (parser) xmlRelaxNGFreeParserCtxt(parser);
    return parsed;
  }();
  if (!grammar) return "cannot read the grammar";
  std::string messages;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "export.jotic", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return "not well-formed XML";
  xmlRelaxNGValidCtxtPtr valid = xmlRelaxNGNewValidCtxt(grammar);
  xmlRelaxNGSetValidErrors(valid, collectError, collectError, &messages);
  if (xmlRelaxNGValidateDoc(valid, doc) != 0 && messages.empty()) messages = "invalid";
  xmlRelaxNGFreeValidCtxt(valid);
  xmlFreeDoc(doc);
  return messages;
}

// The names of the operation attributes' and the job template's member
// elements, in order ("jotic-operation-attributes" itself first when
// present).
inline std::vector<std::string> topLevel(const std::string& xml) {
  std::vector<std::string> names;
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "export.jotic", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return {"(not well-formed)"};
  for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    std::string name = reinterpret_cast<const char*>(n->name);
    if (name != "job-template-attributes") {
      names.push_back(name);
      continue;
    }
    for (xmlNodePtr m = n->children; m; m = m->next)
      if (m->type == XML_ELEMENT_NODE) names.push_back(reinterpret_cast<const char*>(m->name));
  }
  xmlFreeDoc(doc);
  return names;
}

}  // namespace jotictest
