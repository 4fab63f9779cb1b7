#pragma once
// A picture's width and height, read from its file's header before anything decodes it, so
// that a small file claiming a huge picture is refused instead of taking gigabytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tob {

struct PictureSize {
    long long width = 0;
    long long height = 0;
};

// The size a PNG, WebP, JPEG or GIF file says it has; nullopt with *why set when the bytes
// are none of those or their header is cut short.
std::optional<PictureSize> pictureSize(std::string_view bytes, std::string* why);

// The largest picture the game decodes: far above its own (600 x 600 and the screens' art),
// and at most 64 MB once decoded.
constexpr long long kMaxPictureSide = 8192;
constexpr long long kMaxPicturePixels = 4096LL * 4096;
constexpr std::size_t kMaxPictureFileBytes = 32 * 1024 * 1024;

// Why a picture of this size is not decoded, or empty when it may be.
std::string pictureTooLarge(const PictureSize& size);

}  // namespace tob
