// The artwork cache: an index of the bundle's Resources folder by bare file
// name ("ButtonGraphic_MacUp.png"), and the decoders, icons and images
// handed out for those names, kept so that redraws never reopen a file.
//
// The shell makes one ImageImportManager per pane (at its first Open) and
// deletes it at Terminate. The lookups are class-level: they answer from the
// live instance's caches, and NULL when no instance lives.
//
// The caches belong to the folder, not to the instance: the first instance
// made for a folder indexes it, and every later one (the next pane, a
// second pane) shares that index and whatever was opened or decoded from it,
// since a loaded bundle's resources do not change. Everything the lookups
// answer belongs to the cache and lives as long as the process; a file added
// to the folder after it was indexed is not seen.
//
// Process-wide state (ImageImportManager.cpp): the caches of every indexed
// folder (file references, importers, icons, images), the live instance
// whose folder's caches the lookups answer from, the shared draw handler of
// InitializeIcon. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/ui.h"

// Control property ('VPDE', 'SImg'): the UTF-16 characters (no terminator)
// of the file name a control made by InitializeIcon draws.
enum {
  kImageImportPropertyCreator = 'VPDE',
  kImageImportFileNameTag = 'SImg'
};

class ImageImportManager {
 public:
  // Indexes every file of folder and of its sub-folders, at every level,
  // unless an earlier instance did (then shares its caches).
  // A name found in several folders keeps one file in a fixed order: the
  // unlocalized folders are visited first, then each "*.lproj" folder of
  // the top level, every folder in name order; the file visited last wins.
  explicit ImageImportManager(const FSRef& folder);
  ~ImageImportManager();
  ImageImportManager(const ImageImportManager&) = delete;
  ImageImportManager& operator=(const ImageImportManager&) = delete;

  // An open importer for the file (owned by the cache); NULL for a NULL
  // name, a name that is not indexed, a file no importer opens, or when no
  // instance lives.
  static GraphicsImportComponent componentForFilename(CFStringRef fileName);
  // The icon read from the file as an icon family (owned by the cache).
  static IconRef iconForFilename(CFStringRef fileName);
  // The first image of the file (owned by the cache).
  static CGImageRef imageForFilename(CFStringRef fileName);

  // How many names the live instance indexed (0 when none lives).
  static size_t indexedCount();

  // The folder's index and the objects made from it.
  struct Caches;

 private:
  static std::unique_ptr<Caches> index(const FSRef& folder);
  Caches* caches_;  // the folder's, shared with every instance made for it
};

// Draws the named picture centred in the control's bounds, into the port of
// the control's window, after erasing the bounds unless noErase. A NULL
// control does nothing; a NULL or unknown name only erases. Answers 0.
OSStatus DrawImage(CFStringRef fileName, ControlRef control, Boolean noErase);

// Makes the control draw the picture named by its 'SImg' property in place
// of its own drawing. paramErr (-50) for NULL; otherwise the status of
// installing the draw handler.
OSStatus InitializeIcon(ControlRef control);
