// JPEG through libjpeg-turbo, straight into B, G, R, A bytes (CMYK files through an explicit
// conversion). libjpeg reports fatal errors by a call that must not return: we leave by
// longjmp to the one frame that set it up, which holds no C++ objects.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "gfx/image/PictureDecoder.h"

namespace gfx {
namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnFatal(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}  // warnings (corrupt but readable data) stay quiet

// A progressive file may hold any number of scans, each one a pass over the whole picture;
// real encoders write about ten. Past this many the file is refused instead of spinning.
constexpr int kMaxScans = 256;

void OnProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    std::snprintf(err->message, sizeof(err->message), "more than %d scans", kMaxScans);
    std::longjmp(err->jump, 1);
  }
}

struct JpegJob {
  const uint8_t* data;
  size_t size;
  PictureLimits limits;
  jpeg_decompress_struct info;
  JpegError err;
  jpeg_progress_mgr progress;
  uint8_t* pixels = nullptr;  // owned by the caller, sized by Allocate
  std::vector<uint8_t>* out = nullptr;
  std::vector<uint8_t>* cmyk_row = nullptr;
  std::string* why = nullptr;
  uint32_t width = 0, height = 0;
};

// Runs libjpeg; false with job->why set on any failure. The only frame that setjmp covers.
bool RunJpeg(JpegJob* job) {
  job->info.err = jpeg_std_error(&job->err.manager);
  job->err.manager.error_exit = OnFatal;
  job->err.manager.output_message = OnMessage;
  job->err.message[0] = 0;
  if (setjmp(job->err.jump)) {
    *job->why = job->err.message;
    jpeg_destroy_decompress(&job->info);
    return false;
  }
  jpeg_create_decompress(&job->info);
  job->progress.progress_monitor = OnProgress;
  job->info.progress = &job->progress;
  jpeg_mem_src(&job->info, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&job->info, TRUE);
  if (!CheckPictureSize(job->info.image_width, job->info.image_height, job->limits, job->why)) {
    jpeg_destroy_decompress(&job->info);
    return false;
  }
  const bool cmyk =
      job->info.jpeg_color_space == JCS_CMYK || job->info.jpeg_color_space == JCS_YCCK;
  job->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&job->info);
  job->width = job->info.output_width;
  job->height = job->info.output_height;
  job->out->assign(size_t(job->width) * job->height * 4, 0);
  if (cmyk) job->cmyk_row->assign(size_t(job->width) * 4, 0);
  while (job->info.output_scanline < job->info.output_height) {
    uint8_t* row = job->out->data() + size_t(job->info.output_scanline) * job->width * 4;
    JSAMPROW target = cmyk ? job->cmyk_row->data() : row;
    jpeg_read_scanlines(&job->info, &target, 1);
    if (cmyk) {
      // Adobe writes inverted CMYK; the common reading is channel * K / 255.
      const uint8_t* s = job->cmyk_row->data();
      const bool inverted = job->info.saw_Adobe_marker;
      for (uint32_t x = 0; x < job->width; ++x, s += 4) {
        const unsigned c = inverted ? s[0] : 255 - s[0], m = inverted ? s[1] : 255 - s[1];
        const unsigned y = inverted ? s[2] : 255 - s[2], k = inverted ? s[3] : 255 - s[3];
        row[x * 4 + 0] = uint8_t(y * k / 255);
        row[x * 4 + 1] = uint8_t(m * k / 255);
        row[x * 4 + 2] = uint8_t(c * k / 255);
        row[x * 4 + 3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&job->info);
  jpeg_destroy_decompress(&job->info);
  return true;
}

}  // namespace

std::optional<Picture> DecodeJpeg(std::span<const uint8_t> bytes, const PictureLimits& limits,
                                  std::string* error) {
  if (bytes.empty()) {
    if (error) *error = "JPEG: no data";
    return std::nullopt;
  }
  std::vector<uint8_t> pixels, cmyk_row;
  std::string why;
  auto job = std::make_unique<JpegJob>();
  job->data = bytes.data();
  job->size = bytes.size();
  job->limits = limits;
  job->out = &pixels;
  job->cmyk_row = &cmyk_row;
  job->why = &why;
  if (!RunJpeg(job.get())) {
    if (error) *error = "JPEG: " + why;
    return std::nullopt;
  }
  Picture picture;
  picture.file = PictureFile::Jpg;
  picture.format = PixelFormat::X8R8G8B8;
  PictureLevel level;
  level.width = job->width;
  level.height = job->height;
  level.bytes = std::move(pixels);
  picture.levels.push_back(std::move(level));
  return picture;
}

}  // namespace gfx
