// The three lists of the artist dialog, kept here so that song selection can fill them
// and the dialog only shows them. UI thread.
#pragma once

#include "core/string_list.h"

namespace lyran {

struct ArtistLists {
  StringList ArtistListBox;   // artists to choose from; sorted when it holds more than one
  StringList PickUpListBox;   // picked artists, in picking order
  StringList DataListBox;     // titles shown by DATA SCAN, always sorted
  ArtistLists() { DataListBox.SetSorted(true); }
};

}  // namespace lyran
