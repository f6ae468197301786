// The media player's ffmpeg source: demuxes and decodes any file the ffmpeg libraries know, paced by
// the position the player gives. Pictures are converted to B, G, R, A (libswscale) only when due;
// sound is resampled to 44100 Hz 16-bit stereo (libswresample) and handed to platform/audio.
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/audio/audio.h"
#include "platform/media/media_source.h"
#include "platform/text/text.h"

// ---- types ----
namespace {

// A decoded picture waiting to be shown, with its time in seconds from the container's start. The
// frame is a reference owned by the queue entry, so whoever removes the entry must free it, as
// Advance and the destructor do.
struct QueuedPicture {
    double time;
    AVFrame* frame;
};

// Advance is the engine: it calls ReadOne until enough is decoded, each packet going through Send
// and Drain into PictureQueue or SoundAppend. Decoded pictures wait in pictures_ and resampled
// sound in pcm_ until the position reaches them. Open must succeed before any other call, since
// those read fmt_ unchecked.
class FfmpegSource : public MediaSource {
public:
    explicit FfmpegSource(int soundStream) : stream_(soundStream) {}
    ~FfmpegSource() override;
    bool Open(const char* path, std::string* error);

    void InfoGet(MediaPlayerInfo* info) override;
    void Advance(double position) override;
    bool Finished(double position) override;
    const uint8_t* Picture(int* width, int* height, int* serial) override;
    int VideoFrameCount() override { return frames_; }
    int64_t SoundFrameCount() override { return given_; }

private:
    bool DecoderOpen(int index, AVCodecContext** out);
    bool NeedVideo(double position) const;
    bool NeedSound(double position) const;
    void ReadOne();
    void Send(AVCodecContext* dec, const AVPacket* packet, bool video);
    void Drain(AVCodecContext* dec, bool video);
    void PictureQueue(AVFrame* f);
    void SoundAppend(const AVFrame* f);
    void PictureConvert(const AVFrame* f);
    // pcm_ counts single samples, two per stereo frame, while pcmHead_ counts frames, hence the
    // halving: 2000 samples with a head of 300 leave 700 frames.
    int64_t SoundLeft() const { return (int64_t)pcm_.size() / 2 - pcmHead_; }

    // When negative, sound is still decoded and counted but written nowhere.
    int stream_;
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* vdec_ = nullptr;
    AVCodecContext* adec_ = nullptr;
    // Index within the container; -1 means the stream is absent or cannot be decoded.
    int vi_ = -1, ai_ = -1;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* sws_ = nullptr;
    SwrContext* swr_ = nullptr;
    double origin_ = 0;                  // container start, seconds
    double frameTime_ = 1.0 / 25;        // one picture's duration
    double lastTime_ = -1;               // time of the last picture queued
    double videoEnd_ = 0;
    bool demuxDone_ = false, videoDone_ = false, soundDone_ = false;
    std::deque<QueuedPicture> pictures_;
    std::vector<uint8_t> picture_;
    int width_ = 0, height_ = 0, serial_ = 0;
    int frames_ = 0;
    std::vector<int16_t> pcm_;           // resampled sound not yet handed on
    int64_t pcmHead_ = 0;                // frames of pcm_ already handed on
    int64_t decoded_ = 0, given_ = 0;    // sound frames
};

// At most this many decoded pictures wait; past it, sound waits for the pictures instead.
constexpr size_t kPictureQueueMax = 48;

// ---- internal helpers ----
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Also cleans up after an Open that failed halfway, because the pointers start null and the ffmpeg
// free functions accept that.
FfmpegSource::~FfmpegSource() {
    for (QueuedPicture& q : pictures_) av_frame_free(&q.frame);
    avcodec_free_context(&vdec_);
    avcodec_free_context(&adec_);
    avformat_close_input(&fmt_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    sws_freeContext(sws_);
    swr_free(&swr_);
}

bool FfmpegSource::DecoderOpen(int index, AVCodecContext** out) {
    AVStream* st = fmt_->streams[index];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return false;
    if (avcodec_parameters_to_context(ctx, st->codecpar) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    // The codec parameters carry no time unit, so the decoder is told separately what the packet
    // timestamps are measured in.
    ctx->pkt_timebase = st->time_base;
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    *out = ctx;
    return true;
}

bool FfmpegSource::Open(const char* path, std::string* error) {
    char resolved[4096];
    Text_PathResolve(path, resolved, sizeof resolved);
    int r = avformat_open_input(&fmt_, resolved, nullptr, nullptr);
    if (r < 0) {
        *error = "cannot open: " + AvError(r);
        return false;
    }
    r = avformat_find_stream_info(fmt_, nullptr);
    if (r < 0) {
        *error = "cannot read the streams: " + AvError(r);
        return false;
    }
    vi_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ai_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A cover picture of a sound file is no video.
    if (vi_ >= 0 && (fmt_->streams[vi_]->disposition & AV_DISPOSITION_ATTACHED_PIC)) vi_ = -1;
    // A stream without a working decoder is treated as absent, so a file with an unknown video
    // codec can still play its sound.
    if (vi_ >= 0 && !DecoderOpen(vi_, &vdec_)) vi_ = -1;
    if (ai_ >= 0 && !DecoderOpen(ai_, &adec_)) ai_ = -1;
    if (vi_ < 0 && ai_ < 0) {
        *error = "no picture or sound that can be decoded";
        return false;
    }
    // An absent stream counts as finished from the start; otherwise NeedVideo or NeedSound would
    // keep asking for it and Finished could not become true.
    videoDone_ = vi_ < 0;
    soundDone_ = ai_ < 0;
    if (vi_ >= 0) {
        AVRational rate = av_guess_frame_rate(fmt_, fmt_->streams[vi_], nullptr);
        // The duration is the inverse of the rate: 30000/1001 pictures per second gives about
        // 0.0334 s. Without a usable rate the default of 1/25 s stays.
        if (rate.num > 0 && rate.den > 0) frameTime_ = av_q2d(av_inv_q(rate));
        width_ = vdec_->width;
        height_ = vdec_->height;
    }
    // The container's start is in units of AV_TIME_BASE, so 1400000 becomes 1.4 s. PictureQueue
    // subtracts it to make the first pictures start near 0.
    if (fmt_->start_time != AV_NOPTS_VALUE) origin_ = (double)fmt_->start_time / AV_TIME_BASE;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) {
        *error = "out of memory";
        return false;
    }
    return true;
}

void FfmpegSource::InfoGet(MediaPlayerInfo* info) {
    info->kind = MEDIA_KIND_FFMPEG;
    info->hasVideo = vi_ >= 0;
    info->hasAudio = ai_ >= 0;
    info->width = vi_ >= 0 ? width_ : 0;
    info->height = vi_ >= 0 ? height_ : 0;
    info->duration = fmt_->duration != AV_NOPTS_VALUE ? (double)fmt_->duration / AV_TIME_BASE : -1.0;
}

// Reads on until a picture later than the position is queued, which proves that the last due one
// is known. At 1.00 s with pictures up to 1.00 queued it still asks for more; once 1.04 arrives it
// stops.
bool FfmpegSource::NeedVideo(double position) const {
    if (videoDone_ || pictures_.size() >= kPictureQueueMax) return false;
    return pictures_.empty() || pictures_.back().time <= position;
}

// The target is the same as in Advance: at 1.0 s with 0.2 s ahead, 1.2 x 44100 = 52920 frames must
// have been decoded. A full picture queue stops this too, so a file whose sound lies far behind
// its pictures cannot fill memory with frames.
bool FfmpegSource::NeedSound(double position) const {
    if (soundDone_) return false;
    return decoded_ < (int64_t)((position + kMediaSoundAhead) * AUDIO_RATE) &&
           pictures_.size() < kPictureQueueMax;
}

void FfmpegSource::PictureQueue(AVFrame* f) {
    double t;
    int64_t ts = f->best_effort_timestamp;
    // With a time base of 1/90000 and an origin of 1.4 s, timestamp 129600 becomes 1.44 - 1.4 =
    // 0.04 s. A picture without a timestamp follows the previous one by one frame duration.
    if (ts != AV_NOPTS_VALUE) t = ts * av_q2d(fmt_->streams[vi_]->time_base) - origin_;
    else t = lastTime_ < 0 ? 0 : lastTime_ + frameTime_;
    // Clamping also keeps lastTime_ from going negative, which would mean that no picture has been
    // queued yet.
    if (t < 0) t = 0;
    lastTime_ = t;
    if (t + frameTime_ > videoEnd_) videoEnd_ = t + frameTime_;
    // The clone is a new reference to the same picture data, so Drain can reuse frame_ at once. If
    // cloning fails, the picture is dropped.
    if (AVFrame* keep = av_frame_clone(f)) pictures_.push_back({t, keep});
}

// A null frame flushes the resampler and is allowed only once swr_ exists, since the setup below
// reads the frame.
void FfmpegSource::SoundAppend(const AVFrame* f) {
    if (!swr_) {
        AVChannelLayout in{}, out{};
        // Some files give only a channel count, or not even that; the usual layout for the count
        // is assumed, or stereo when there is none.
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels == 0)
            av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 2);
        else
            av_channel_layout_copy(&in, &f->ch_layout);
        av_channel_layout_default(&out, 2);
        int r = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, AUDIO_RATE, &in, (AVSampleFormat)f->format,
                                    f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (r < 0 || swr_init(swr_) < 0) {
            swr_free(&swr_);
            soundDone_ = true;   // undecodable sound: the picture plays on in silence
            return;
        }
    }
    // This is an upper bound that includes samples the resampler still holds. The buffer grows by
    // that much and is cut back to what was really produced: 1024 frames at 48000 Hz yield about
    // 941 at 44100 Hz.
    int room = swr_get_out_samples(swr_, f ? f->nb_samples : 0);
    if (room <= 0) return;
    size_t at = pcm_.size();
    pcm_.resize(at + (size_t)room * 2);
    uint8_t* outData[1] = {reinterpret_cast<uint8_t*>(pcm_.data() + at)};
    int got = f ? swr_convert(swr_, outData, room, (const uint8_t**)f->extended_data, f->nb_samples)
                : swr_convert(swr_, outData, room, nullptr, 0);
    // An error counts as no output, so the resize below restores the buffer's former length.
    if (got < 0) got = 0;
    pcm_.resize(at + (size_t)got * 2);
    decoded_ += got;
}

// Takes every frame the decoder has ready, as one packet may yield none or several. Before the end
// of the file, "needs more input" simply returns to the reader.
void FfmpegSource::Drain(AVCodecContext* dec, bool video) {
    for (;;) {
        int r = avcodec_receive_frame(dec, frame_);
        if (r == 0) {
            if (video) PictureQueue(frame_);
            else SoundAppend(frame_);
            av_frame_unref(frame_);
            continue;
        }
        // After the flush every answer but "frame" ends the stream, so a broken decoder cannot loop.
        if (r == AVERROR_EOF || demuxDone_) {
            if (video) videoDone_ = true;
            else {
                // The resampler may hold a last few samples, which are fetched before the sound is
                // declared done. Without a resampler there are none to fetch.
                if (swr_) SoundAppend(nullptr);
                soundDone_ = true;
            }
        }
        return;
    }
}

void FfmpegSource::Send(AVCodecContext* dec, const AVPacket* packet, bool video) {
    int r = avcodec_send_packet(dec, packet);
    // The decoder refuses input while its output is full, and the packet was not taken. Its frames
    // are drained first and the same packet is sent again.
    if (r == AVERROR(EAGAIN)) {
        Drain(dec, video);
        avcodec_send_packet(dec, packet);
    }
    // A damaged packet is skipped: the decoder goes on with the next one.
    Drain(dec, video);
}

void FfmpegSource::ReadOne() {
    // A call after the end marks both streams done, which guarantees that the reading loop in
    // Advance stops.
    if (demuxDone_) {
        videoDone_ = soundDone_ = true;
        return;
    }
    int r = av_read_frame(fmt_, packet_);
    if (r < 0) {
        // Any read failure, not just the end of the file, ends the input. The flag must be set
        // before the null packets below flush the decoders, because Drain uses it to recognise the
        // final round.
        demuxDone_ = true;
        if (vdec_ && !videoDone_) Send(vdec_, nullptr, true);
        if (adec_ && !soundDone_) Send(adec_, nullptr, false);
        videoDone_ = true;
        soundDone_ = true;
        return;
    }
    // Packets of other streams, or of one already finished, are just released below.
    if (packet_->stream_index == vi_ && !videoDone_) Send(vdec_, packet_, true);
    else if (packet_->stream_index == ai_ && !soundDone_) Send(adec_, packet_, false);
    av_packet_unref(packet_);
}

void FfmpegSource::PictureConvert(const AVFrame* f) {
    if (f->width <= 0 || f->height <= 0) return;
    // The converter is reused while size and pixel format stay the same and replaced when they
    // change in mid-stream.
    sws_ = sws_getCachedContext(sws_, f->width, f->height, (AVPixelFormat)f->format, f->width, f->height,
                                AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) return;
    width_ = f->width;
    height_ = f->height;
    // Rows are packed without padding: 640 x 480 takes 2560 bytes a row and 1228800 in all.
    picture_.resize((size_t)width_ * height_ * 4);
    uint8_t* dst[4] = {picture_.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {width_ * 4, 0, 0, 0};
    sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, dstStride);
    // The new serial tells the caller that the pixels changed; the media window uploads its
    // texture only then.
    ++serial_;
}

// Reading comes first, then the due picture, then sound. A full queue also ends the reading, so a
// large jump in position is worked off over several calls.
void FfmpegSource::Advance(double position) {
    while (NeedVideo(position) || NeedSound(position)) ReadOne();
    // Every picture already due is counted; only the last one is converted.
    AVFrame* due = nullptr;
    // With 0.96, 1.00 and 1.04 queued at 1.00 s, the first is freed unconverted, the second
    // becomes the picture, the third stays, and frames_ grows by two.
    while (!pictures_.empty() && pictures_.front().time <= position) {
        if (due) av_frame_free(&due);
        due = pictures_.front().frame;
        pictures_.pop_front();
        ++frames_;
    }
    if (due) {
        PictureConvert(due);
        av_frame_free(&due);
    }
    // Only what is missing up to the target is handed on; the result is zero or negative when the
    // position has not moved on.
    int64_t want = (int64_t)((position + kMediaSoundAhead) * AUDIO_RATE) - given_;
    int64_t n = want < SoundLeft() ? want : SoundLeft();
    if (n > 0) {
        if (stream_ >= 0) Audio_StreamWrite(stream_, pcm_.data() + pcmHead_ * 2, (int)n);
        pcmHead_ += n;
        given_ += n;
        // Erasing from the front moves all remaining samples, so it waits until more than one
        // second's worth is used up. The head must return to 0 with it, as it counts from the
        // start of pcm_.
        if (pcmHead_ > AUDIO_RATE) {
            pcm_.erase(pcm_.begin(), pcm_.begin() + pcmHead_ * 2);
            pcmHead_ = 0;
        }
    }
}

// Both streams must be decoded and handed on, and the position must reach the later end: pictures
// until 10.04 s with 441000 sound frames (10.0 s) finish at 10.04.
bool FfmpegSource::Finished(double position) {
    if (!videoDone_ || !soundDone_ || !pictures_.empty() || SoundLeft() > 0) return false;
    double end = videoEnd_;
    double soundEnd = (double)decoded_ / AUDIO_RATE;
    if (soundEnd > end) end = soundEnd;
    return position >= end;
}

// Null until the first picture is converted, though the size from the decoder is already given.
// The pixels belong to the source and may be overwritten or moved by the next Advance.
const uint8_t* FfmpegSource::Picture(int* width, int* height, int* serial) {
    if (width) *width = width_;
    if (height) *height = height_;
    if (serial) *serial = serial_;
    return serial_ > 0 ? picture_.data() : nullptr;
}

}  // namespace

// A failed Open destroys the half-built source here. `error` must not be null, as Open writes the
// reason through it unchecked.
std::unique_ptr<MediaSource> FfmpegSource_Open(const char* path, int soundStream, std::string* error) {
    av_log_set_level(AV_LOG_ERROR);   // the libraries' warnings about odd files are no news to the user
    auto src = std::make_unique<FfmpegSource>(soundStream);
    if (!src->Open(path, error)) return nullptr;
    return src;
}
