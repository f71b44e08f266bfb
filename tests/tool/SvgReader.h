//===-- tests/tool/SvgReader.h - the tool's pictures read back with a real XML parser ---===//
//
// The process tests judge a picture by its elements: their tags, classes, attributes,
// texts and tooltips, as an XML reader sees them, never by searching the text.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include <expat.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace VnTest {

struct Element {
    std::string tag;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::set<std::string> classes() const {
        std::set<std::string> tokens;
        std::istringstream words(Get("class"));
        std::string word;
        while (words >> word) {
            tokens.insert(word);
        }
        return tokens;
    }
    bool Has(const std::string& token) const { return classes().count(token) != 0; }
    std::string Get(const std::string& name) const {
        auto it = attributes.find(name);
        return it == attributes.end() ? std::string() : it->second;
    }
    double Number(const std::string& name) const { return std::atof(Get(name).c_str()); }
};

struct Svg {
    bool wellFormed = false;
    std::string error; ///< the parser's reason and line when not well formed
    std::vector<Element> elements;
    std::vector<std::size_t> open; // the elements being read, innermost last
    std::vector<const Element*> With(const std::string& tag, const std::string& token) const {
        std::vector<const Element*> found;
        for (const Element& element : elements) {
            if (element.tag == tag && (token.empty() || element.Has(token))) {
                found.push_back(&element);
            }
        }
        return found;
    }
    // The element whose tooltip starts with `prefix`.
    const Element* Titled(const std::string& prefix) const {
        for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
            if (elements[i + 1].tag == "title" && elements[i + 1].text.rfind(prefix, 0) == 0) {
                return &elements[i];
            }
        }
        return nullptr;
    }
};

inline void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Element element{name, {}, {}};
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        element.attributes[attributes[i]] = attributes[i + 1];
    }
    auto* svg = static_cast<Svg*>(data);
    svg->open.push_back(svg->elements.size());
    svg->elements.push_back(element);
}

inline void OnEnd(void* data, const XML_Char* /*name*/) {
    static_cast<Svg*>(data)->open.pop_back();
}

inline void OnText(void* data, const XML_Char* chars, int length) {
    auto* svg = static_cast<Svg*>(data);
    if (!svg->open.empty()) {
        svg->elements[svg->open.back()].text.append(chars, static_cast<std::size_t>(length));
    }
}

/// The picture's elements in document order, read by a real XML parser.
inline Svg ParseSvg(const std::string& text) {
    Svg svg;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &svg);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    svg.wellFormed =
        XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    if (!svg.wellFormed) {
        svg.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return svg;
}

} // namespace VnTest
