// The file names a layout file must give.
#pragma once

// A file name that the layout must give: an empty one ends the program with the missing-file report,
// naming the layout file and the key ("puzzle/layout.ini: score"), so that the player learns which file
// is bad; a name that is given and missing is reported by the loader with the name. Returns the name.
const char16_t* RequireLayoutName(const char* layoutFile, const char* key, const char16_t* name);
const char* RequireLayoutName(const char* layoutFile, const char* key, const char* name);
