// The custom symbol table: the image files of the custom symbols folder and its subfolders,
// catalogued once (folder ids, sorted image lists with their header information) with up to
// 50 images loaded for drawing; and the sizing and drawing of bitmap symbols from it.
//
// Small BMP files (1, 4 or 8 bits per pixel, below 128 KiB) are read here; every header
// field and the pixel rows are checked against the file before use. Other images (PNG,
// larger or deeper BMP files) are read through the image layer (Cairo's PNG reader; BMP
// files of 16, 24 and 32 bits by our own reader).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/graphics.h"
#include "render/style_records.h"

namespace cv {

constexpr int kImageCacheSlots = 50;
constexpr int kMaxSymbolFolders = 32766;
constexpr int kMaxFolderImages = 32766;
constexpr int kSmallBmpLimit = 131072;

enum ImageKind : std::uint8_t { kImageBmp = 0, kImageRaster = 3 };

// One image of a folder. Kind 0 keeps the header (40 bytes + colour table) and the pixel
// rows as read; kind 3 keeps nothing until it is loaded.
struct BitmapImageInfo {
  char fileName[32];
  std::uint8_t imageKind;
  std::int64_t modified;
  std::vector<std::uint8_t> header;   // kind 0: info header and colour table
  std::vector<std::uint8_t> bits;     // kind 0: pixel rows, bottom-up, padded to 4 bytes
  std::int32_t height, width;         // kind 0 from the header; kind 3 once loaded
  std::int32_t bitCount;
  std::uint16_t folderId;
  bool readable;                      // its data could be read
  // A loaded image: 0x00RRGGBB pixels, top row first (in a cache slot only).
  std::vector<std::uint32_t> pixels;
};

// ---- Reading one BMP (the table uses it; fuzzing and tests too) -------------------------------
// Reads a BMP held in memory into info: kind 0 for 1/4/8-bit files below 128 KiB, kind 3 for
// others that are valid. False (with *why) when the file is damaged.
bool ReadBmpBytes(const std::uint8_t *bytes, std::size_t length, BitmapImageInfo *info,
                  const char **why);
// Decodes an image into 0x00RRGGBB pixels (top row first): a kind 0 image from its header
// and rows, or any BMP or PNG file's bytes. False when it cannot be decoded.
bool DecodeBmpPixels(const BitmapImageInfo &info, std::vector<std::uint32_t> *pixels);
bool DecodeImageBytes(const std::uint8_t *bytes, std::size_t length, int *width, int *height,
                      std::vector<std::uint32_t> *pixels);

// ---- The table --------------------------------------------------------------------------------
int InitCustomSymbols(const char *path);
int StartCustomSymbols();
int ReloadCustomSymbols(const char *path);
int RescanCustomSymbolFolder(std::uint16_t folderId);
bool TakeCustomSymbolsChanged();
void FreeCustomSymbols();
bool HasCustomSymbolTable();
// Folder operations for pickers.
int CustomSymbolFolderCount();
int FolderImageCount(std::uint16_t folderId);
bool GetSymbolFolderDisplayName(std::uint16_t folderId, char *text, int size);
bool GetSymbolFolderPath(std::uint16_t folderId, char *buffer, int size);
bool FindFolderByName(const char *displayName, std::uint16_t *folderId);
bool FindImageByName(const char *name, BitmapImageInfo *info, int *index, std::uint16_t *folderId);
bool GetImageByIndex(std::uint16_t folderId, int index, BitmapImageInfo *info);
// Cache state for tests: the slot the next load replaces and the file a slot holds.
int ImageCacheNext();
const char *ImageCacheSlotName(int slot);

// ---- Symbol-level accessors ---------------------------------------------------------------------
int BitmapSymbolFolderCount(const SymbolStyle *symbol);
bool SymbolCodeFromName(SymbolStyle *symbol);
bool SymbolNameFromCode(SymbolStyle *symbol);
bool SameBitmapFolder(const SymbolStyle *a, const SymbolStyle *b);
bool IsRasterBitmapSymbol(SymbolStyle *symbol);
bool IsTransparentRasterBitmapSymbol(SymbolStyle *symbol);

// ---- Sizing and drawing ---------------------------------------------------------------------------
void BitmapSymbolPixelSize(const SymbolStyle *symbol, double scale, int *height, int *width);
int DrawBitmapSymbol(FwObject window, const SymbolStyle *symbol, const IntPoint *point);

}  // namespace cv
