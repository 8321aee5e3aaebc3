/*
 * Demuxes a movie with FFmpeg and decodes at most one video and one audio stream, one item per
 * call. Open builds a fresh TState with the container, the decoders and the reusable frames; Next
 * drains the decoders, feeds them packets and leaves its result in that state, where the accessors
 * and ConvertVideo read it. Sound is converted inside Next, pictures only when ConvertVideo is
 * asked for. A picture has to be converted before Next is called again, because receiving from the
 * video decoder clears the frame it sits in.
 */
#include "platform/movie/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>

namespace tessel {
namespace {

constexpr int32_t kMaxPictureSide = 8192;
constexpr int32_t kMaxOutputSide = 4096;
constexpr int kOutputRate = 44100;
constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kDefaultFrameMicros = kMicrosPerSecond / 25;

struct TFormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct TCodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct TFrameCloser {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct TPacketCloser {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct TSwsCloser {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct TSwrCloser {
  void operator()(SwrContext* context) const { swr_free(&context); }
};

TDeviceResult OpenError(int error) {
  if (error == AVERROR(ENOENT) || error == AVERROR(ENOTDIR) || error == AVERROR(EISDIR))
    return kMediaFileNotFound;
  if (error == AVERROR(ENOMEM)) return kMediaOutOfMemory;
  return kMediaUnknownFormat;
}

}  // namespace

struct TMovieDecoder::TState {
  std::unique_ptr<AVFormatContext, TFormatCloser> Format;
  std::unique_ptr<AVCodecContext, TCodecCloser> Video;
  std::unique_ptr<AVCodecContext, TCodecCloser> Audio;
  int VideoStream = -1;
  int AudioStream = -1;
  std::unique_ptr<AVFrame, TFrameCloser> Picture{av_frame_alloc()};
  std::unique_ptr<AVFrame, TFrameCloser> Sound{av_frame_alloc()};
  std::unique_ptr<AVPacket, TPacketCloser> Packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, TSwsCloser> Scaler;
  std::unique_ptr<SwrContext, TSwrCloser> Resampler;
  // The input layout the resampler was made for, to rebuild it when the sound changes.
  AVChannelLayout ResamplerLayout{};
  int ResamplerFormat = -1;
  int ResamplerRate = 0;
  // Both start as done so that a stream that is absent or has no decoder never holds up the end;
  // Open clears the flag for each decoder it opens.
  bool VideoDone = true;
  bool AudioDone = true;
  bool Flushed = false;
  int64_t PictureTime = 0;
  int64_t LastPictureTime = -1;
  int64_t FrameMicros = kDefaultFrameMicros;
  std::vector<int16_t> Samples;
  size_t SampleFrames = 0;

  ~TState() { av_channel_layout_uninit(&ResamplerLayout); }

  // On failure `context` may be left allocated but unopened, so a caller that goes on without the
  // stream has to reset it.
  TDeviceResult OpenDecoder(int stream, std::unique_ptr<AVCodecContext, TCodecCloser>& context) {
    const AVCodecParameters* parameters = Format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return kMediaNoDecoder;
    context.reset(avcodec_alloc_context3(codec));
    if (!context) return kMediaOutOfMemory;
    if (avcodec_parameters_to_context(context.get(), parameters) < 0) return kMediaDecoderFailed;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return kMediaDecoderFailed;
    return kDeviceOk;
  }

  // Rescales a stream timestamp to microseconds after taking off the stream's own start: with a
  // 1/90000 time base and a start of 9000, 99000 becomes 90000 ticks, or 1000000.
  int64_t StreamMicros(int stream, int64_t timestamp) const {
    const AVStream* s = Format->streams[stream];
    if (s->start_time != AV_NOPTS_VALUE) timestamp -= s->start_time;
    return av_rescale_q(timestamp, s->time_base, AVRational{1, static_cast<int>(kMicrosPerSecond)});
  }

  // Resamples the frame in Sound to 16-bit stereo at kOutputRate, leaving the result in Samples
  // and SampleFrames. Returns false when the frame cannot be converted; a true result may still
  // carry zero frames.
  bool ConvertSound() {
    AVFrame* frame = Sound.get();
    AVChannelLayout layout{};
    // The resampler needs a concrete layout, so a frame that gives only a channel count gets the
    // default one for that count, with mono for a count of zero.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&layout, std::max(frame->ch_layout.nb_channels, 1));
    else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
      return false;
    const bool same = Resampler && ResamplerFormat == frame->format &&
                      ResamplerRate == frame->sample_rate &&
                      av_channel_layout_compare(&layout, &ResamplerLayout) == 0;
    if (!same) {
      Resampler.reset();
      av_channel_layout_uninit(&ResamplerLayout);
      AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
      SwrContext* swr = nullptr;
      if (frame->sample_rate <= 0 ||
          swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &layout,
                              static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                              nullptr) < 0 ||
          swr_init(swr) < 0) {
        swr_free(&swr);
        av_channel_layout_uninit(&layout);
        return false;
      }
      Resampler.reset(swr);
      // Hands over any memory the layout owns, so `layout` is not uninitialised here; the next
      // rebuild or ~TState frees it.
      ResamplerLayout = layout;
      ResamplerFormat = frame->format;
      ResamplerRate = frame->sample_rate;
    } else {
      av_channel_layout_uninit(&layout);
    }
    // An upper bound that counts samples the resampler still holds; the number really written
    // comes from swr_convert and can be lower, so only the first SampleFrames frames of Samples
    // are valid.
    const int room = swr_get_out_samples(Resampler.get(), frame->nb_samples);
    if (room <= 0) {
      SampleFrames = 0;
      return true;
    }
    Samples.resize(static_cast<size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(Samples.data());
    const int got =
        swr_convert(Resampler.get(), &out, room, const_cast<const uint8_t**>(frame->extended_data),
                    frame->nb_samples);
    if (got < 0) return false;
    SampleFrames = static_cast<size_t>(got);
    return true;
  }
};

TMovieDecoder::TMovieDecoder() : state_(std::make_unique<TState>()) {}
TMovieDecoder::~TMovieDecoder() = default;

TDeviceResult TMovieDecoder::Open(const std::string& path) {
  state_ = std::make_unique<TState>();
  TState& s = *state_;
  if (!s.Picture || !s.Sound || !s.Packet) return kMediaOutOfMemory;
  AVFormatContext* format = nullptr;
  const int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
  if (opened < 0) return OpenError(opened);
  s.Format.reset(format);
  // Some containers, MPEG streams among them, reveal their stream parameters only once packets
  // have been read, so this comes before the streams are chosen.
  if (avformat_find_stream_info(format, nullptr) < 0) return kMediaUnknownFormat;

  s.VideoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  s.AudioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (s.VideoStream < 0 && s.AudioStream < 0) return kMediaNoStreams;

  if (s.VideoStream >= 0) {
    const AVCodecParameters* parameters = format->streams[s.VideoStream]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxPictureSide ||
        parameters->height > kMaxPictureSide)
      return kMediaInvalidSize;
    const TDeviceResult result = s.OpenDecoder(s.VideoStream, s.Video);
    if (result != kDeviceOk) return result;
    s.VideoDone = false;
    const AVRational rate = format->streams[s.VideoStream]->avg_frame_rate;
    // A rate of 30000/1001 gives 33367 microseconds per picture; the lower bound of 1 keeps an
    // extreme rate from giving zero.
    if (rate.num > 0 && rate.den > 0)
      s.FrameMicros = std::max<int64_t>(1, av_rescale(kMicrosPerSecond, rate.den, rate.num));
  }
  if (s.AudioStream >= 0) {
    // A sound track we cannot decode only costs the sound.
    if (s.OpenDecoder(s.AudioStream, s.Audio) == kDeviceOk) {
      s.AudioDone = false;
    } else {
      // HasAudio tests this pointer, so a half-opened decoder must not stay.
      s.Audio.reset();
      s.AudioStream = -1;
    }
  }
  if (!s.Video && !s.Audio) return kMediaNoDecoder;
  return kDeviceOk;
}

bool TMovieDecoder::HasVideo() const {
  return state_->Video != nullptr;
}
bool TMovieDecoder::HasAudio() const {
  return state_->Audio != nullptr;
}
int32_t TMovieDecoder::VideoWidth() const {
  return state_->Video ? state_->Video->width : 0;
}
int32_t TMovieDecoder::VideoHeight() const {
  return state_->Video ? state_->Video->height : 0;
}
int64_t TMovieDecoder::VideoTime() const {
  return state_->PictureTime;
}
int64_t TMovieDecoder::FrameMicros() const {
  return state_->FrameMicros;
}
// The pointer holds until the next call of Next or Open, which may resize or replace the buffer.
const int16_t* TMovieDecoder::AudioSamples() const {
  return state_->Samples.data();
}
size_t TMovieDecoder::AudioFrames() const {
  return state_->SampleFrames;
}

// Each round drains video, then audio, and reads a packet only once neither has anything to hand
// out, so a decoder has room for the packet it is sent.
TMovieDecoder::TItem TMovieDecoder::Next() {
  TState& s = *state_;
  if (!s.Format) return TItem::End;
  for (;;) {
    if (!s.VideoDone) {
      const int got = avcodec_receive_frame(s.Video.get(), s.Picture.get());
      if (got == 0) {
        const AVFrame* picture = s.Picture.get();
        if (picture->width > 0 && picture->height > 0 && picture->width <= kMaxPictureSide &&
            picture->height <= kMaxPictureSide) {
          const int64_t stamp = picture->best_effort_timestamp;
          s.PictureTime = stamp != AV_NOPTS_VALUE ? s.StreamMicros(s.VideoStream, stamp)
                                                  : s.LastPictureTime + s.FrameMicros;
          if (s.PictureTime < 0) s.PictureTime = 0;
          s.LastPictureTime = s.PictureTime;
          return TItem::Video;
        }
        continue;  // a picture of an impossible size is dropped
      }
      if (got != AVERROR(EAGAIN)) s.VideoDone = true;
    }
    if (!s.AudioDone) {
      const int got = avcodec_receive_frame(s.Audio.get(), s.Sound.get());
      if (got == 0) {
        // The resampler may keep a short frame back and yield nothing, so an empty block is passed
        // over and the next frame fetched.
        if (s.ConvertSound() && s.SampleFrames > 0) return TItem::Audio;
        continue;
      }
      if (got != AVERROR(EAGAIN)) s.AudioDone = true;
    }
    if (s.VideoDone && s.AudioDone) return TItem::End;
    if (s.Flushed) {
      // Flushed decoders end with EOF; one that answers EAGAIN has nothing more either.
      s.VideoDone = s.AudioDone = true;
      continue;
    }
    const int read = av_read_frame(s.Format.get(), s.Packet.get());
    // End of file and a read error are handled alike: the null packet tells each decoder to give
    // up the pictures or sound it still holds, which the following rounds collect.
    if (read < 0) {
      if (s.Video) avcodec_send_packet(s.Video.get(), nullptr);
      if (s.Audio) avcodec_send_packet(s.Audio.get(), nullptr);
      s.Flushed = true;
      continue;
    }
    AVPacket* packet = s.Packet.get();
    // A packet a decoder refuses is skipped; the picture or sound after it may still decode.
    if (packet->stream_index == s.VideoStream && !s.VideoDone)
      avcodec_send_packet(s.Video.get(), packet);
    else if (packet->stream_index == s.AudioStream && !s.AudioDone)
      avcodec_send_packet(s.Audio.get(), packet);
    // Each packet read holds a reference that has to be dropped, also when it belongs to a stream
    // that is not used.
    av_packet_unref(packet);
  }
}

TDeviceResult TMovieDecoder::ConvertVideo(int32_t width, int32_t height,
                                          std::vector<uint16_t>& pixels) {
  TState& s = *state_;
  if (width <= 0 || height <= 0 || width > kMaxOutputSide || height > kMaxOutputSide)
    return kMediaInvalidSize;
  const AVFrame* picture = s.Picture.get();
  if (!s.Video || picture->width <= 0 || picture->height <= 0) return kMediaConverterFailed;
  // sws_getCachedContext either returns the old context or frees it and makes a new one, so
  // ownership is released to it first and the result taken back, which prevents a double free.
  SwsContext* scaler =
      sws_getCachedContext(s.Scaler.release(), picture->width, picture->height,
                           static_cast<AVPixelFormat>(picture->format), width, height,
                           AV_PIX_FMT_RGB565, SWS_BILINEAR, nullptr, nullptr, nullptr);
  s.Scaler.reset(scaler);
  if (!scaler) return kMediaConverterFailed;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
  // The stride is in bytes, two per RGB565 pixel: a width of 320 gives 640.
  int strides[4] = {width * 2, 0, 0, 0};
  if (sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, strides) <= 0)
    return kMediaConverterFailed;
  return kDeviceOk;
}

}  // namespace tessel
