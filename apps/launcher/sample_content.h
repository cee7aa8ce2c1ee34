#pragma once
// The built-in sample the launcher program runs with no arguments: a packaged version inside
// the package and a newer remote version with a changed file, added files and two added files
// that share one content (so one download serves both).
//
//   ContentSet packaged = SamplePackaged();   // "1.0.0"
//   ContentSet remote = SampleRemote();       // "1.0.1"
//
// Both carry the sample game: its catalogue "catalog.json" and its code module
// "SData/logo_36_ct.bytes"; SampleMetadata() are the five packaged-only metadata files.

#include "launcher/content_tool.h"

namespace launcher_app {

ContentSet SamplePackaged();
ContentSet SampleRemote();
PackagedFiles SampleMetadata();

}  // namespace launcher_app
