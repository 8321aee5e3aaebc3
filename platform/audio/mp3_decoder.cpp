#include "platform/audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tessel {

namespace {

constexpr size_t kDecodeBytes = 16384;  // room for a few frames of 16-bit audio
constexpr int kMaxSkippedErrors = 64;   // damaged frames in a row before giving up

std::once_flag init_once;

}  // namespace

struct TMp3Decoder::THandle {
  mpg123_handle* Mh = nullptr;
};

// The decoder reads the file's bytes through these, so it never touches the disk.
struct TMp3Io {
  static ssize_t Read(void* io, void* buffer, size_t count) {
    auto* d = static_cast<TMp3Decoder*>(io);
    const size_t n = std::min(count, d->bytes_.size() - std::min(d->read_at_, d->bytes_.size()));
    if (n > 0) std::memcpy(buffer, d->bytes_.data() + d->read_at_, n);
    d->read_at_ += n;
    return static_cast<ssize_t>(n);
  }
  static off_t Seek(void* io, off_t offset, int whence) {
    auto* d = static_cast<TMp3Decoder*>(io);
    const off_t size = static_cast<off_t>(d->bytes_.size());
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(d->read_at_)
                                      : size;
    const off_t target = base + offset;
    if (target < 0 || target > size) return -1;
    d->read_at_ = static_cast<size_t>(target);
    return target;
  }
};

EMp3Error::EMp3Error() : Exception("Invalid MP3 file") {}

TMp3Decoder::TMp3Decoder(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  std::call_once(init_once, [] { mpg123_init(); });
  handle_ = new THandle;
  handle_->Mh = mpg123_new(nullptr, nullptr);
  if (!handle_->Mh) {
    delete handle_;
    throw EMp3Error();
  }
  mpg123_handle* mh = handle_->Mh;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // One output layout for every rate: 16-bit samples, the file's own channels.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  pending_.resize(kDecodeBytes / sizeof(int16_t));
  if (mpg123_replace_reader_handle(mh, &TMp3Io::Read, &TMp3Io::Seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, this) != MPG123_OK) {
    mpg123_delete(mh);
    delete handle_;
    throw EMp3Error();
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  // The format is known once the first frame has been found.
  if (!Refill() || mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
      (channels != 1 && channels != 2)) {
    mpg123_delete(mh);
    delete handle_;
    throw EMp3Error();
  }
  rate_ = static_cast<int>(rate);
  channels_ = channels;
  // From here on the output keeps the first frame's layout: the library converts frames of
  // another rate or channel count (two files joined) to it, and a stream it cannot convert
  // ends there (Refill), so no sample is ever played at the wrong rate.
  mpg123_format_none(mh);
  mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

TMp3Decoder::~TMp3Decoder() {
  mpg123_delete(handle_->Mh);
  delete handle_;
}

bool TMp3Decoder::Refill() {
  pending_at_ = 0;
  size_t samples = 0;
  for (int errors = 0; !ended_ && samples == 0;) {
    size_t done = 0;
    const int result = mpg123_read(handle_->Mh, reinterpret_cast<unsigned char*>(pending_.data()),
                                   pending_.size() * sizeof(int16_t), &done);
    samples = done / sizeof(int16_t);
    if (result == MPG123_DONE) {
      ended_ = true;
    } else if (result == MPG123_NEW_FORMAT && channels_ != 0 && !SameFormat()) {
      ended_ = true;  // samples of another layout would play at the wrong speed
      samples = 0;
    } else if (samples == 0 && ++errors > kMaxSkippedErrors) {
      ended_ = true;  // nothing but damage: give up rather than spin
    }
  }
  pending_samples_ = samples;
  return samples > 0;
}

bool TMp3Decoder::SameFormat() const {
  long rate = 0;
  int channels = 0, encoding = 0;
  return mpg123_getformat(handle_->Mh, &rate, &channels, &encoding) == MPG123_OK && rate == rate_ &&
         channels == channels_ && encoding == MPG123_ENC_SIGNED_16;
}

size_t TMp3Decoder::Read(float* out, size_t frames) {
  size_t written = 0;
  while (written < frames) {
    if (pending_at_ >= pending_samples_ && !Refill()) break;
    const size_t available = (pending_samples_ - pending_at_) / static_cast<size_t>(channels_);
    const size_t n = std::min(available, frames - written);
    const int16_t* src = pending_.data() + pending_at_;
    float* dst = out + written * static_cast<size_t>(channels_);
    for (size_t i = 0; i < n * static_cast<size_t>(channels_); ++i)
      dst[i] = src[i] * (1.0f / 32768.0f);
    pending_at_ += n * static_cast<size_t>(channels_);
    written += n;
    if (n == 0) break;
  }
  position_ += static_cast<int64_t>(written);
  return written;
}

void TMp3Decoder::Rewind() {
  mpg123_seek(handle_->Mh, 0, SEEK_SET);
  ended_ = false;
  pending_at_ = pending_samples_ = 0;
  position_ = 0;
}

int64_t TMp3Decoder::Length() {
  // Scanning moves the stream; the position is kept.
  const off_t now = mpg123_tell(handle_->Mh);
  mpg123_scan(handle_->Mh);
  const off_t length = mpg123_length(handle_->Mh);
  mpg123_seek(handle_->Mh, now < 0 ? 0 : now, SEEK_SET);
  return length < 0 ? -1 : static_cast<int64_t>(length);
}

}  // namespace tessel
