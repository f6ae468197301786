// The AVI writer over libavformat and libavcodec: the raw codec stores the DIB rows as they come
// (bottom-up, told to readers by the muxer's flipped_raw_rgb); the compressed codecs get top-down
// pictures converted by libswscale.
#include "platform/media/avi_file.h"

#include <cstdio>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

// ---- types ----
struct AviFileRec {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    // Owned by format and released with it, so Free has no separate call for it.
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Stays null for the raw codec, which needs no conversion.
    SwsContext* sws = nullptr;
    int codec = AVI_CODEC_RAW;
    int width = 0, height = 0, stride = 0;
    // Frames accepted so far; also the timestamp of the next one.
    int frames = 0;
    bool headerWritten = false;
    // Sticky: one failed frame makes AviFile_Close return false, even when later frames succeed.
    bool failed = false;
};

// ---- internal helpers ----
namespace {
// Works on a half-built record, since the library's free calls accept null; each error path in
// AviFile_Create relies on that. The output is closed first because its handle lives inside
// format.
void Free(AviFileRec* f) {
    if (f->format && f->format->pb) avio_closep(&f->format->pb);
    avformat_free_context(f->format);
    avcodec_free_context(&f->encoder);
    av_frame_free(&f->frame);
    av_packet_free(&f->packet);
    sws_freeContext(f->sws);
    delete f;
}

// Longer text is cut to fit and stays terminated; a null or zero-sized buffer drops the message.
void ErrorSet(char* error, int size, const std::string& text) {
    if (error && size > 0) std::snprintf(error, (size_t)size, "%s", text.c_str());
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Writes every packet the encoder has ready.
bool PacketsWrite(AviFileRec* f) {
    for (;;) {
        int r = avcodec_receive_packet(f->encoder, f->packet);
        // EAGAIN means the encoder wants another frame first, EOF that it is fully drained; both
        // are normal ends of the loop.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The encoder counts in units of 1/rate, but the muxer may have picked another time base
        // for the stream when the header was written.
        av_packet_rescale_ts(f->packet, f->encoder->time_base, f->stream->time_base);
        f->packet->stream_index = f->stream->index;
        r = av_interleaved_write_frame(f->format, f->packet);
        av_packet_unref(f->packet);
        if (r < 0) return false;
    }
}
}  // namespace

// ---- public functions ----
AviFile AviFile_Create(const char* path, int width, int height, int rate, int codec, const char* streamName,
                       char* error, int errorSize) {
    if (!path || width <= 0 || height <= 0 || rate <= 0) {
        ErrorSet(error, errorSize, "bad size or rate");
        return nullptr;
    }
    AVCodecID id = codec == AVI_CODEC_MJPEG ? AV_CODEC_ID_MJPEG : codec == AVI_CODEC_FFV1 ? AV_CODEC_ID_FFV1
                                                                                          : AV_CODEC_ID_RAWVIDEO;
    AVPixelFormat pix = codec == AVI_CODEC_MJPEG ? AV_PIX_FMT_YUVJ420P : codec == AVI_CODEC_FFV1 ? AV_PIX_FMT_BGR0
                                                                                                : AV_PIX_FMT_BGR24;
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* enc = avcodec_find_encoder(id);
    if (!enc) {
        ErrorSet(error, errorSize, std::string("no encoder for ") + avcodec_get_name(id));
        return nullptr;
    }
    auto* f = new AviFileRec;
    // An unknown codec value falls back to raw, matching the defaults of id and pix above, so
    // later tests need only compare with AVI_CODEC_RAW.
    f->codec = codec == AVI_CODEC_MJPEG || codec == AVI_CODEC_FFV1 ? codec : AVI_CODEC_RAW;
    f->width = width;
    f->height = height;
    // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 151 / 32 * 4 = 16 bytes, 15
    // of pixels and 1 of padding.
    f->stride = (width * 24 + 31) / 32 * 4;
    int r = avformat_alloc_output_context2(&f->format, nullptr, "avi", path);
    if (r < 0 || !f->format) {
        ErrorSet(error, errorSize, "cannot make the AVI writer: " + AvError(r));
        Free(f);
        return nullptr;
    }
    f->stream = avformat_new_stream(f->format, nullptr);
    f->encoder = avcodec_alloc_context3(enc);
    f->frame = av_frame_alloc();
    f->packet = av_packet_alloc();
    if (!f->stream || !f->encoder || !f->frame || !f->packet) {
        ErrorSet(error, errorSize, "out of memory");
        Free(f);
        return nullptr;
    }
    AVCodecContext* c = f->encoder;
    c->width = width;
    c->height = height;
    c->pix_fmt = pix;
    c->time_base = AVRational{1, rate};
    c->framerate = AVRational{rate, 1};
    c->gop_size = 1;                                // every frame a key frame, as the capture writes them
    if (f->codec == AVI_CODEC_MJPEG) {
        c->color_range = AVCOL_RANGE_JPEG;
        // Fixed-quality mode: the quantiser comes from global_quality, which is in lambda units,
        // hence the scaling by FF_QP2LAMBDA. AviFile_FrameWrite copies the value onto each frame.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 2;
    }
    // Must be set before the encoder is opened, as it decides whether codec headers go into the
    // stream's extradata or into the packets.
    if (f->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    r = avcodec_open2(c, enc, nullptr);
    if (r < 0) {
        ErrorSet(error, errorSize, "cannot open the encoder: " + AvError(r));
        Free(f);
        return nullptr;
    }
    // Copied after the open so that the stream also gets what the encoder filled in while opening.
    avcodec_parameters_from_context(f->stream->codecpar, c);
    f->stream->time_base = c->time_base;
    f->stream->avg_frame_rate = c->framerate;
    if (streamName) av_dict_set(&f->stream->metadata, "title", streamName, 0);

    f->frame->format = pix;
    f->frame->width = width;
    f->frame->height = height;
    // Only the converting codecs need a picture buffer; for raw, the frame borrows the caller's
    // rows during each write.
    if (f->codec != AVI_CODEC_RAW) {
        if (av_frame_get_buffer(f->frame, 0) < 0) {
            ErrorSet(error, errorSize, "out of memory");
            Free(f);
            return nullptr;
        }
        f->sws = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, pix, SWS_BICUBIC, nullptr, nullptr,
                                nullptr);
        if (!f->sws) {
            ErrorSet(error, errorSize, "cannot convert the pictures");
            Free(f);
            return nullptr;
        }
    }
    // Opened only once the encoder and converter are ready, so an earlier failure leaves a file
    // already at this path untouched.
    r = avio_open(&f->format->pb, path, AVIO_FLAG_WRITE);
    if (r < 0) {
        ErrorSet(error, errorSize, "cannot create the file: " + AvError(r));
        Free(f);
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // Raw rows stay bottom-up as the DIB holds them; the header says so (positive height).
    if (f->codec == AVI_CODEC_RAW) av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    r = avformat_write_header(f->format, &options);
    // The muxer leaves the options it did not use in the dictionary, which is still ours to free.
    av_dict_free(&options);
    if (r < 0) {
        ErrorSet(error, errorSize, "cannot write the header: " + AvError(r));
        // Free closes the file before the removal, since Windows does not delete a file that is
        // open this way.
        Free(f);
        std::remove(path);
        return nullptr;
    }
    f->headerWritten = true;
    return f;
}

// The dib argument points straight at 24-bit BGR rows, bottom row first, each stride bytes long,
// with no bitmap header in front.
bool AviFile_FrameWrite(AviFile f, const uint8_t* dib) {
    if (!f || !dib) return false;
    if (f->codec == AVI_CODEC_RAW) {
        // The DIB's rows go to the file in their own order.
        f->frame->data[0] = const_cast<uint8_t*>(dib);
        f->frame->linesize[0] = f->stride;
    } else {
        // The encoder may still hold a reference to the previous picture; this gives the frame a
        // fresh buffer in that case instead of overwriting it.
        if (av_frame_make_writable(f->frame) < 0) {
            f->failed = true;
            return false;
        }
        // Starting at the last row in memory with a negative stride flips the picture: with height
        // 3 and stride 16 the rows are read at offsets 32, 16 and 0.
        const uint8_t* top[1] = {dib + (size_t)(f->height - 1) * f->stride};
        int stride[1] = {-f->stride};
        sws_scale(f->sws, top, stride, 0, f->height, f->frame->data, f->frame->linesize);
    }
    // In units of 1/rate, so at rate 25 frame 50 is shown at 2 seconds. A failed frame does not
    // advance the number.
    f->frame->pts = f->frames;
    f->frame->quality = f->encoder->global_quality;
    int r = avcodec_send_frame(f->encoder, f->frame);
    if (f->codec == AVI_CODEC_RAW) {
        // The frame never owns these rows. The encoder copies data that is not reference-counted,
        // so the caller may reuse its buffer after the call.
        f->frame->data[0] = nullptr;
        f->frame->linesize[0] = 0;
    }
    bool ok = r >= 0 && PacketsWrite(f);
    if (!ok) f->failed = true;
    else ++f->frames;
    return ok;
}

int AviFile_FrameCount(AviFile f) { return f ? f->frames : 0; }

// Frees the record whatever the result, so the handle is dead even after false. True means that
// every frame, the trailer and the file output succeeded.
bool AviFile_Close(AviFile f) {
    if (!f) return false;
    bool ok = !f->failed;
    if (f->headerWritten) {
        // A null frame tells the encoder that the input has ended; the packets it still holds must
        // be written before the trailer.
        if (avcodec_send_frame(f->encoder, nullptr) < 0 || !PacketsWrite(f)) ok = false;
        if (av_write_trailer(f->format) < 0) ok = false;
        // Output is buffered, so a write error such as a full disk may show only here, in the
        // sticky error of the I/O context.
        if (f->format->pb && f->format->pb->error < 0) ok = false;
    }
    Free(f);
    return ok;
}
