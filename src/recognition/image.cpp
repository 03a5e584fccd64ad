#include "recognition/image.h"

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

namespace brenquist::recognition {
namespace {

std::string too_large(uint64_t w, uint64_t h) {
  return "image too large: " + std::to_string(w) + "x" + std::to_string(h) + " exceeds " +
         std::to_string(kMaxPixels) + " pixels";
}

bool size_ok(uint64_t w, uint64_t h) { return w != 0 && h != 0 && w <= UINT32_MAX && h <= UINT32_MAX && w * h <= kMaxPixels; }

Status check_size(uint64_t w, uint64_t h) {
  if (w == 0 || h == 0) return fail("image has no pixels");
  if (!size_ok(w, h)) return fail(too_large(w, h));
  return done();
}

// ---- PNG -----------------------------------------------------------------------------------------

struct PngReadState {
  std::span<const uint8_t> data;
  size_t offset = 0;
  std::string error;
  bool bad_size = false;  // the header's size was refused (the text is made once outside the jump region)
  png_uint_32 width = 0, height = 0;
  RgbImage image;
  std::vector<uint8_t> row;
};

void png_error_fn(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngReadState*>(png_get_error_ptr(png));
  if (st && st->error.empty()) st->error = msg ? msg : "PNG error";
  png_longjmp(png, 1);
}
void png_warning_fn(png_structp, png_const_charp) {}

void png_read_fn(png_structp png, png_bytep out, png_size_t len) {
  auto* st = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (st->offset + len > st->data.size()) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, st->data.data() + st->offset, len);
  st->offset += len;
}

Outcome<RgbImage> decode_png(std::span<const uint8_t> bytes) {
  // Everything that lives across setjmp sits behind a pointer fixed before it, and no object with a
  // destructor is created between setjmp and the last libpng call (a longjmp would skip it).
  auto state = std::make_unique<PngReadState>();
  PngReadState* const st = state.get();
  st->data = bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, png_error_fn, png_warning_fn);
  if (!png) return fail("PNG: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return fail("PNG: out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (st->bad_size) return fail("PNG: " + check_size(st->width, st->height).error());
    return fail("PNG: " + (st->error.empty() ? std::string("decode failed") : st->error));
  }
  png_set_read_fn(png, st, png_read_fn);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!size_ok(w, h)) {
    st->bad_size = true;
    st->width = w;
    st->height = h;
    png_longjmp(png, 1);
  }
  int color = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 3) {
    st->error = "unexpected PNG row layout";
    png_longjmp(png, 1);
  }
  st->image = RgbImage(w, h);
  for (int p = 0; p < passes; ++p)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, st->image.at(0, y), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return std::move(st->image);
}

struct PngWriteState {
  std::vector<uint8_t> out;
  std::string error;
};
void png_write_fn(png_structp png, png_bytep data, png_size_t len) {
  auto* st = static_cast<PngWriteState*>(png_get_io_ptr(png));
  st->out.insert(st->out.end(), data, data + len);
}
void png_flush_fn(png_structp) {}
void png_write_error_fn(png_structp png, png_const_charp msg) {
  auto* st = static_cast<PngWriteState*>(png_get_error_ptr(png));
  if (st && st->error.empty()) st->error = msg ? msg : "PNG error";
  png_longjmp(png, 1);
}

Outcome<std::vector<uint8_t>> encode_png(const uint8_t* pixels, uint32_t w, uint32_t h, int channels) {
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return fail("PNG: invalid image size");
  auto state = std::make_unique<PngWriteState>();
  PngWriteState* const st = state.get();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st, png_write_error_fn, png_warning_fn);
  if (!png) return fail("PNG: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("PNG: out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("PNG: " + st->error);
  }
  png_set_write_fn(png, st, png_write_fn, png_flush_fn);
  png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * w * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(st->out);
}

// ---- JPEG ----------------------------------------------------------------------------------------

// The smallest of the decoder's reduced scales 1/2, 1/4 and 1/8 that keeps the longer side at
// min_longer or more and the shorter side at 2 or more; 1/1 when none does (or min_longer is 0).
// Those three have fast transforms; the decoder's other reductions (3/8, 5/8, 3/4, 7/8) take longer
// than a full decode.
tjscalingfactor reduced_scale(int w, int h, uint32_t min_longer) {
  tjscalingfactor best{1, 1};
  if (min_longer == 0) return best;
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  auto scaled = [](int side, tjscalingfactor f) { return (int64_t(side) * f.num + f.denom - 1) / f.denom; };
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num != 1 || (f.denom != 2 && f.denom != 4 && f.denom != 8)) continue;
    if (scaled(std::max(w, h), f) < int64_t(min_longer) || scaled(std::min(w, h), f) < 2) continue;
    if (int64_t(f.num) * best.denom < int64_t(best.num) * f.denom) best = f;
  }
  return best;
}

Outcome<ReducedImage> decode_jpeg(std::span<const uint8_t> bytes, uint32_t min_longer) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return fail(std::string("JPEG: ") + tjGetErrorStr2(nullptr));
  std::unique_ptr<void, int (*)(tjhandle)> guard(tj, tjDestroy);
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (bytes.size() > ULONG_MAX) return fail("JPEG: file too large");
  if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsamp,
                          &colorspace) != 0)
    return fail(std::string("JPEG: ") + tjGetErrorStr2(tj));
  if (w <= 0 || h <= 0) return fail("JPEG: image has no pixels");
  if (auto s = check_size(uint64_t(w), uint64_t(h)); !s) return s.failure();
  const tjscalingfactor f = reduced_scale(w, h, min_longer);
  const int sw = TJSCALED(w, f), sh = TJSCALED(h, f);
  ReducedImage out{RgbImage(uint32_t(sw), uint32_t(sh)), uint32_t(w), uint32_t(h)};
  // CMYK and YCCK pictures (print work) decode only to CMYK; they are stored inverted (255 = no ink),
  // as the programs that write them do, so red = C·K / 255 and so on.
  const bool ink = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  std::vector<uint8_t> cmyk(ink ? size_t(sw) * size_t(sh) * 4 : 0);
  if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()),
                    ink ? cmyk.data() : out.image.pixels.data(), sw, sw * (ink ? 4 : 3), sh,
                    ink ? TJPF_CMYK : TJPF_RGB, TJFLAG_ACCURATEDCT) != 0) {
    // A warning (for example a truncated scan) still leaves a usable picture.
    if (tjGetErrorCode(tj) != TJERR_WARNING) return fail(std::string("JPEG: ") + tjGetErrorStr2(tj));
  }
  if (ink) {
    uint8_t* rgb = out.image.pixels.data();
    for (size_t i = 0, n = size_t(sw) * size_t(sh); i < n; ++i) {
      const unsigned k = cmyk[i * 4 + 3];
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = uint8_t((cmyk[i * 4 + c] * k + 127) / 255);
    }
  }
  return out;
}

Outcome<std::vector<uint8_t>> encode_jpeg(const RgbImage& image, int quality) {
  tjhandle tj = tjInitCompress();
  if (!tj) return fail(std::string("JPEG: ") + tjGetErrorStr2(nullptr));
  std::unique_ptr<void, int (*)(tjhandle)> guard(tj, tjDestroy);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj, image.pixels.data(), int(image.width), int(image.width) * 3, int(image.height), TJPF_RGB,
                  &buf, &size, TJSAMP_420, quality, TJFLAG_ACCURATEDCT) != 0) {
    if (buf) tjFree(buf);
    return fail(std::string("JPEG: ") + tjGetErrorStr2(tj));
  }
  std::vector<uint8_t> out(buf, buf + size);
  tjFree(buf);
  return out;
}

// ---- WebP ----------------------------------------------------------------------------------------

Outcome<RgbImage> decode_webp(std::span<const uint8_t> bytes) {
  WebPBitstreamFeatures features;
  VP8StatusCode st = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (st != VP8_STATUS_OK) return fail("WebP: invalid header (status " + std::to_string(int(st)) + ")");
  if (features.has_animation) return fail("WebP: animated images are not supported");
  if (features.width <= 0 || features.height <= 0) return fail("image has no pixels");
  if (auto s = check_size(uint64_t(features.width), uint64_t(features.height)); !s) return s.failure();
  RgbImage img(uint32_t(features.width), uint32_t(features.height));
  if (!WebPDecodeRGBInto(bytes.data(), bytes.size(), img.pixels.data(), img.pixels.size(), int(img.width) * 3))
    return fail("WebP: decode failed");
  return img;
}

// ---- TIFF ----------------------------------------------------------------------------------------

struct TiffMem {
  std::span<const uint8_t> data;
  toff_t pos = 0;
};

tsize_t tiff_read(thandle_t h, tdata_t buf, tsize_t size) {
  auto* m = static_cast<TiffMem*>(h);
  if (size < 0 || m->pos >= m->data.size()) return 0;
  size_t n = std::min<size_t>(size_t(size), m->data.size() - size_t(m->pos));
  std::memcpy(buf, m->data.data() + m->pos, n);
  m->pos += n;
  return tsize_t(n);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMem*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->data.size();
  uint64_t next = base + off;  // libtiff passes offsets as unsigned; a "negative" one wraps and is refused
  if (next > m->data.size()) return toff_t(-1);
  m->pos = next;
  return m->pos;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffMem*>(h)->data.size(); }
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

int tiff_error_handler(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* msg = static_cast<std::string*>(user);
  if (!msg || !msg->empty()) return 1;
  char buf[512];
  vsnprintf(buf, sizeof buf, fmt, ap);
  *msg = module && *module ? std::string(module) + ": " + buf : std::string(buf);
  return 1;
}
int tiff_warning_handler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

Outcome<RgbImage> decode_tiff(std::span<const uint8_t> bytes) {
  TiffMem mem{bytes, 0};
  std::string error;
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return fail("TIFF: out of memory");
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiff_error_handler, &error);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiff_warning_handler, nullptr);
  TIFF* tif = TIFFClientOpenExt("image", "rm", &mem, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                                tiff_map, tiff_unmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!tif) return fail("TIFF: " + (error.empty() ? std::string("cannot open") : error));
  std::unique_ptr<TIFF, void (*)(TIFF*)> guard(tif, TIFFClose);
  uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
    return fail("TIFF: missing image size");
  if (auto s = check_size(w, h); !s) return s.failure();
  // The RGBA reader multiplies the colours by an unassociated alpha. Called associated, the alpha is left
  // alone, so the colours come out as stored and the alpha is dropped below.
  uint16_t extra_count = 0;
  const uint16_t* extra = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0) {
    std::vector<uint16_t> kinds(extra, extra + extra_count);
    for (auto& k : kinds)
      if (k == EXTRASAMPLE_UNASSALPHA) k = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extra_count, kinds.data());
  }
  std::vector<uint32_t> raster(size_t(w) * h);
  if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
    return fail("TIFF: " + (error.empty() ? std::string("decode failed") : error));
  RgbImage img(w, h);
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];
    img.pixels[i * 3 + 0] = uint8_t(TIFFGetR(p));
    img.pixels[i * 3 + 1] = uint8_t(TIFFGetG(p));
    img.pixels[i * 3 + 2] = uint8_t(TIFFGetB(p));
  }
  return img;
}

}  // namespace

ImageFormat sniff_format(std::span<const uint8_t> b) {
  static const uint8_t png_sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() >= 8 && std::memcmp(b.data(), png_sig, 8) == 0) return ImageFormat::Png;
  if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return ImageFormat::Jpeg;
  if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
    return ImageFormat::Webp;
  if (b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                        (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
    return ImageFormat::Tiff;
  return ImageFormat::Unknown;
}

Outcome<RgbImage> decode_image(std::span<const uint8_t> bytes) {
  switch (sniff_format(bytes)) {
    case ImageFormat::Png: return decode_png(bytes);
    case ImageFormat::Jpeg: {
      auto r = decode_jpeg(bytes, 0);
      if (!r) return r.failure();
      return std::move(r->image);
    }
    case ImageFormat::Webp: return decode_webp(bytes);
    case ImageFormat::Tiff: return decode_tiff(bytes);
    case ImageFormat::Unknown: break;
  }
  return fail(bytes.empty() ? "empty image data" : "unsupported image format");
}

Outcome<ReducedImage> decode_image_reduced(std::span<const uint8_t> bytes, uint32_t min_longer_side) {
  if (sniff_format(bytes) == ImageFormat::Jpeg) return decode_jpeg(bytes, min_longer_side);
  auto whole = decode_image(bytes);
  if (!whole) return whole.failure();
  const uint32_t w = whole->width, h = whole->height;
  return ReducedImage{std::move(*whole), w, h};
}

Outcome<std::vector<uint8_t>> encode_png_rgba(const uint8_t* rgba, uint32_t width, uint32_t height) {
  return encode_png(rgba, width, height, 4);
}
Outcome<std::vector<uint8_t>> encode_png_rgb(const RgbImage& image) {
  return encode_png(image.pixels.data(), image.width, image.height, 3);
}
Outcome<std::vector<uint8_t>> encode_jpeg_rgb(const RgbImage& image, int quality) {
  return encode_jpeg(image, quality);
}

Outcome<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(std::system_category().message(errno) + " (os error " + std::to_string(errno) + ")");
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> guard(f, std::fclose);
  std::vector<uint8_t> out;
  uint8_t buf[65536];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, f);
    out.insert(out.end(), buf, buf + n);
    if (n < sizeof buf) {
      if (std::ferror(f)) {
        int e = errno;
        return fail(std::system_category().message(e) + " (os error " + std::to_string(e) + ")");
      }
      break;
    }
  }
  return out;
}

}  // namespace brenquist::recognition
