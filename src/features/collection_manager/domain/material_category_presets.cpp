#include "features/collection_manager/domain/material_category_presets.h"

#include <array>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Pairs = std::vector<std::pair<const char*, const char*>>;

// Lower case with every run of characters other than a-z and 0-9 removed.
std::string foldedName(const std::string& text) {
    std::string folded;
    for (const char c : toLowerAscii(trim(text))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded += c;
    }
    return folded;
}

// A value's name, else label, else code (a present null counts as absent); a non-object itself.
Json signatureSource(const Json& element) {
    if (!element.is_object()) return element;
    for (const char* key : {"name", "label", "code"}) {
        const Json& value = material_json::member(element, key);
        if (!value.is_null()) return value;
    }
    return "";
}

Json buildPresets() {
    const Json& educational = educationalMaterialCategories();
    Json presets = Json::object();
    presets["book"] = educational;
    presets["ebook"] = educational;
    presets["audiobook"] = educational;
    presets["rare_book"] = educational;
    presets["journal"] = materialCategoryValues(
        {{"SCI", "Science"}, {"TECH", "Technology"}, {"MED", "Medicine"}, {"EDUC", "Education"}, {"BUS", "Business"},
         {"LAW", "Law"}, {"AGRI", "Agriculture"}, {"SOCS", "Social Science"}, {"ENGR", "Engineering"},
         {"RES", "Research"}});
    presets["magazine"] = materialCategoryValues(
        {{"NEWS", "News"}, {"LIFE", "Lifestyle"}, {"FASH", "Fashion"}, {"TECH", "Technology"}, {"SCI", "Science"},
         {"SPRT", "Sports"}, {"ENTR", "Entertainment"}, {"TRVL", "Travel"}, {"HLTH", "Health"}, {"CHLD", "Children"}});
    presets["newspaper"] = materialCategoryValues(
        {{"NATL", "National"}, {"REGL", "Regional"}, {"LOCL", "Local"}, {"BUS", "Business"}, {"SPRT", "Sports"},
         {"EDUC", "Education"}, {"GOVT", "Government"}, {"EMPL", "Employment"}, {"INTL", "International"},
         {"COMM", "Community"}});
    presets["thesis"] = materialCategoryValues(
        {{"UNDG", "Undergraduate"}, {"POST", "Postgraduate"}, {"DOCT", "Doctoral"}, {"RES", "Research"},
         {"ENGR", "Engineering"}, {"SCI", "Science"}, {"HUMN", "Humanities"}, {"BUS", "Business"},
         {"EDUC", "Education"}, {"MDCL", "Medical"}});
    presets["report"] = materialCategoryValues(
        {{"ANNU", "Annual"}, {"FIN", "Financial"}, {"RES", "Research"}, {"PROJ", "Project"}, {"GOVT", "Government"},
         {"STAT", "Statistical"}, {"AUDT", "Audit"}, {"TECN", "Technical"}, {"SURV", "Survey"},
         {"INST", "Institutional"}});
    presets["audio"] = materialCategoryValues(
        {{"MUSC", "Music"}, {"SPCH", "Speech"}, {"LECT", "Lecture"}, {"POD", "Podcast"}, {"INTV", "Interview"},
         {"LGLN", "Language Learning"}, {"STRY", "Storytelling"}, {"RELG", "Religious"}, {"TRNG", "Training"},
         {"REFR", "Reference"}});
    presets["video"] = materialCategoryValues(
        {{"EDUL", "Educational"}, {"TRNG", "Training"}, {"DOCU", "Documentary"}, {"LECT", "Lecture"},
         {"TUTR", "Tutorial"}, {"ENTR", "Entertainment"}, {"HSTR", "Historical"}, {"SCI", "Science"},
         {"CHLD", "Children"}, {"PROM", "Promotional"}});
    presets["dvd"] = materialCategoryValues(
        {{"MOVI", "Movie"}, {"EDUL", "Educational"}, {"DOCU", "Documentary"}, {"TRNG", "Training"},
         {"LECT", "Lecture"}, {"HSTR", "Historical"}, {"CHLD", "Children"}, {"REFR", "Reference"}, {"MUSC", "Music"},
         {"ARCH", "Archive"}});
    presets["toy"] = materialCategoryValues(
        {{"EDUL", "Educational"}, {"STEM", "STEM"}, {"PUZZ", "Puzzle"}, {"BLDG", "Building"},
         {"LGLN", "Language Learning"}, {"MATH", "Mathematics"}, {"SCI", "Science"}, {"CREA", "Creative"},
         {"ROLE", "Role Play"}, {"MOTO", "Motor Skills"}});
    presets["equipment"] = materialCategoryValues(
        {{"CMPT", "Computer"}, {"AV", "Audio Visual"}, {"LAB", "Laboratory"}, {"SPRT", "Sports"}, {"OFFC", "Office"},
         {"TAID", "Teaching Aid"}, {"NETW", "Networking"}, {"PHOT", "Photography"}, {"MAIN", "Maintenance"},
         {"RES", "Research"}});
    presets["dissertation"] = materialCategoryValues(
        {{"DOCT", "Doctoral"}, {"RES", "Research"}, {"SCI", "Science"}, {"ENGR", "Engineering"}, {"MED", "Medicine"},
         {"BUS", "Business"}, {"LAW", "Law"}, {"EDUC", "Education"}, {"HUMN", "Humanities"},
         {"SOCS", "Social Science"}});
    presets["conference_proceeding"] = materialCategoryValues(
        {{"SCI", "Science"}, {"TECH", "Technology"}, {"ENGR", "Engineering"}, {"MED", "Medicine"},
         {"EDUC", "Education"}, {"BUS", "Business"}, {"AGRI", "Agriculture"}, {"RES", "Research"},
         {"INNO", "Innovation"}, {"ACAD", "Academic"}});
    presets["government_document"] = materialCategoryValues(
        {{"PLCY", "Policy"}, {"LEGI", "Legislation"}, {"CENS", "Census"}, {"GAZT", "Gazette"},
         {"ADMN", "Administrative"}, {"BUDG", "Budget"}, {"EDUC", "Education"}, {"HLTH", "Health"},
         {"AGRI", "Agriculture"}, {"PUBS", "Public Service"}});
    presets["map"] = materialCategoryValues(
        {{"POLT", "Political"}, {"PHYC", "Physical"}, {"TOPO", "Topographical"}, {"HSTR", "Historical"},
         {"GEOL", "Geological"}, {"TOUR", "Tourist"}, {"EDUL", "Educational"}, {"ADMN", "Administrative"},
         {"THME", "Thematic"}, {"NAVI", "Navigation"}});
    presets["manuscript"] = materialCategoryValues(
        {{"HSTR", "Historical"}, {"LITR", "Literary"}, {"RELG", "Religious"}, {"ACAD", "Academic"},
         {"PPRS", "Personal Papers"}, {"GOVT", "Government"}, {"RES", "Research"}, {"CORR", "Correspondence"},
         {"CULT", "Cultural"}, {"ARCH", "Archive"}});
    presets["archive_box"] = materialCategoryValues(
        {{"ADMR", "Administrative Records"}, {"HREC", "Historical Records"}, {"PHTS", "Photographs"},
         {"CORR", "Correspondence"}, {"LGDC", "Legal Documents"}, {"RPAP", "Research Papers"},
         {"IREC", "Institutional Records"}, {"FREC", "Financial Records"}, {"MAPS", "Maps"},
         {"SPCS", "Special Collections"}});
    presets["photograph"] = materialCategoryValues(
        {{"HSTR", "Historical"}, {"EVNT", "Events"}, {"PEOP", "People"}, {"PLCS", "Places"},
         {"INST", "Institutional"}, {"RES", "Research"}, {"CLTH", "Cultural Heritage"}, {"NATU", "Nature"},
         {"ARCT", "Architecture"}, {"ARCH", "Archive"}});
    presets["learning_kit"] = materialCategoryValues(
        {{"SCI", "Science"}, {"MATH", "Mathematics"}, {"LANG", "Language"}, {"STEM", "STEM"}, {"ROBO", "Robotics"},
         {"GEOG", "Geography"}, {"HSTY", "History"}, {"ART", "Art"}, {"ERLY", "Early Learning"},
         {"TRES", "Teacher Resource"}});
    presets["custom"] = materialCategoryValues(
        {{"GEN", "General"}, {"LDEF", "Library Defined"}, {"SPCO", "Special Collection"}, {"LCOL", "Local Collection"},
         {"RMAT", "Research Material"}, {"IRES", "Institutional Resource"}, {"TMAT", "Training Material"},
         {"CRES", "Community Resource"}, {"AMAT", "Archive Material"}, {"OTHR", "Other"}});
    return presets;
}

}  // namespace

Json materialCategoryValues(const Pairs& pairs) {
    Json values = Json::array();
    for (const auto& [code, name] : pairs) values.push_back(Json{{"code", code}, {"name", name}, {"default", true}});
    return values;
}

const Json& educationalMaterialCategories() {
    static const Json values = materialCategoryValues(
        {{"GEN", "General"}, {"LGLT", "Language & Literature"}, {"MATH", "Mathematics"}, {"PHYS", "Physics"},
         {"CHEM", "Chemistry"}, {"BIOL", "Biology"}, {"COMP", "Computer Science"}, {"HSTY", "History"},
         {"GEOG", "Geography"}, {"POLS", "Political Science"}, {"ECON", "Economics & Commerce"},
         {"EDUC", "Education"}, {"PHPS", "Philosophy & Psychology"}, {"ARTM", "Arts & Music"}, {"REL", "Religion"}});
    return values;
}

const Json& materialTypeCategoryPresets() {
    static const Json presets = buildPresets();
    return presets;
}

Json defaultMaterialTypeCategoryConfig(const std::string& materialKey) {
    const Json& presets = materialTypeCategoryPresets();
    const auto it = presets.find(toLowerAscii(materialKey));
    return Json{{"enabled", true}, {"label", "Category"}, {"values", it != presets.end() ? *it : presets["custom"]}};
}

Json resolveMaterialTypeCategoryConfig(const std::string& materialKey, const Json& savedConfig) {
    const Json defaults = defaultMaterialTypeCategoryConfig(materialKey);
    Json resolved = defaults;
    if (savedConfig.is_object()) {
        for (auto it = savedConfig.begin(); it != savedConfig.end(); ++it) resolved[it.key()] = it.value();
    }
    const Json& savedValues = material_json::member(savedConfig, "values");
    const bool keepSaved = savedValues.is_array() && !shouldUseDefaultCategoryValues(savedValues, defaults["values"]);
    resolved["values"] = keepSaved ? savedValues : defaults["values"];
    return resolved;
}

bool shouldUseDefaultCategoryValues(const Json& savedValues, const Json& defaultValues) {
    static const std::array<const char*, 3> kStockSignatures = {"general|reference|textbook",
                                                                "journal|magazine|newspaper", "ebook|audio|video"};
    const std::string signature = categoryValuesSignature(savedValues);
    for (const char* stock : kStockSignatures) {
        if (signature == stock) return true;
    }
    return signature == categoryValuesSignature(defaultValues);
}

std::string categoryValuesSignature(const Json& values) {
    if (!values.is_array()) return "";
    std::vector<std::string> parts;
    for (const auto& element : values) {
        std::string folded = foldedName(material_json::textForm(signatureSource(element)).value_or(""));
        if (!folded.empty()) parts.push_back(std::move(folded));
    }
    return join(parts, "|");
}

}  // namespace shelvora
