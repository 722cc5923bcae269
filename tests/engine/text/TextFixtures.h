#pragma once
// Code-page descriptions written for the tests: characters | base letters | accent marks.

// A Western code page: a few accented letters, two ligatures and s with caron ("*" is the
// double-quote mark).
inline constexpr char kWesternDescription[]
    = "\xE9\xE8\xEA\xEB\xE0\xE1\xE2\xE4\xE7\xC9\xF1\xDF\xE6\xF6\xFC\xD6\xDC\xC4\x9A"
      "|eeeeaaaacEnsaouOUAs"
      "|'`^:`'^:,'~@@:::::*";

// A Central-European code page: caron and ogonek letters, with a blank that skips a position.
inline constexpr char kCentralDescription[] = "\xE8\xC8\xB9\xA9 \xEA\xB1"
                                              "|cCsSxea"
                                              "|**** ,,";
