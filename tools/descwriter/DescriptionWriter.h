#pragma once
// Writes "LE" description files (layout in engine/dict/DescriptionFormat.h). Layouts, "aggr",
// "vlnk" and "#item" keys are written with field names, as in the text form.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LeGroupSource {
    std::string name;
    std::vector<std::string> names; // "en:Name|Alt"
    std::string lang1, lang2;
    std::optional<std::string> list1, list2;
};

struct LeHelpSource {
    std::string name;
    std::vector<std::string> texts;
    std::string mask, language;
    char ucmd = 0;
    std::optional<std::string> ukey;
};

struct LeTitleSource {
    std::string name; // also its mask
    std::vector<std::string> names;
    std::vector<std::string> views;
    std::string icon;
    std::optional<std::string> wave, pict, copy;
};

struct LeTemplateSource {
    int section = 0; // kSectionItem .. kSectionList
    std::string key;
    std::string text;
};

struct LeViewSource {
    std::string name;
    std::uint8_t options = 0;
    std::vector<std::string> layouts; // head, sens, grps, deri, phrs, hdex
    std::vector<LeTemplateSource> templates;
    std::string indt;
    std::vector<std::uint8_t> colours; // letter, red, green, blue per colour
    std::vector<std::string> tabs;
    std::optional<std::string> aggr, vlnk, sep1, sep2;
    std::optional<std::string> rsens, rcoll, rsamp, ridis;
};

struct LeDescriptionSource {
    std::vector<LeGroupSource> groups;
    std::vector<LeHelpSource> help;
    std::vector<LeTitleSource> titles;
    std::vector<LeViewSource> views;
};

// The bytes of the whole file, header sealed.
std::vector<std::uint8_t> WriteDescriptionFile(const LeDescriptionSource& source);
