/*
 * Plays Smacker movies frame by frame with FFmpeg, reading the file through the caller's
 * callbacks. host_movie_open already decodes the first frame; after that the caller repeats
 * host_movie_do_frame, which copies the changed rectangle to the target and queues the sound, and
 * host_movie_next_frame, which decodes the following frame. host_movie_wait tells whether the
 * current frame's time is still to come. The allocator pair must stay the same from open to close,
 * because memory is given back through the pair set at that moment.
 */
#include "host/movie.h"

#include "host/audio.h"
#include "host/host.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Exists before the streams are opened, with null pointers for what is not there yet, so release()
// can clean up after a failure at any step.
struct HostMovieState {
    const HostMovieFile* file = nullptr;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int video_stream = -1;
    int audio_stream = -1;
    AVPacket* packet = nullptr;
    AVPacket* pending = nullptr; // the next frame's video packet, read while collecting sound
    bool pending_full = false;
    AVFrame* decoded = nullptr;
    uint8_t* frame = nullptr;    // width x height, from the game's allocator
    uint8_t* previous = nullptr; // the frame shown before
    uint8_t* previous_palette = nullptr;
    bool failed = false; // the current frame could not be decoded
    bool rect_pending = false;
    uint32_t rect[4] = {}; // x, y, w, h of the current frame's change; w 0 when none
    uint8_t* target = nullptr;
    uint32_t target_left = 0, target_top = 0, target_pitch = 0, target_height = 0;
    uint64_t frame_ns = 0;
    uint64_t start_ns = 0;
    bool started = false;
    bool sound_wanted = false; // a digital driver was handed over
    bool sound_started = false;
    std::vector<int16_t> sound; // the current frame's sound, interleaved
    uint32_t sound_channels = 0, sound_rate = 0;
};

namespace {

// -1 means no driver: sound is still decoded, but not sent to the mixer.
int32_t g_driver = -1;
int32_t g_mmx = 0;
HostMovieAllocFn g_alloc = nullptr;
HostMovieFreeFn g_free = nullptr;

void* take(uint32_t size) {
    return g_alloc ? g_alloc(size) : std::malloc(size);
}
void give(void* p) {
    // release() passes buffers that may never have been allocated, so null must not reach the
    // game's free function.
    if (!p) return;
    if (g_free)
        g_free(p);
    else
        std::free(p);
}

int io_read(void* opaque, uint8_t* buffer, int size) {
    auto* s = static_cast<HostMovieState*>(opaque);
    if (size <= 0) return 0;
    int32_t got = s->file->read(s->file->opaque, buffer, uint32_t(size));
    if (got < 0) return AVERROR(EIO);
    // FFmpeg wants the end of the file as its own code, not as a count of zero.
    if (got == 0) return AVERROR_EOF;
    return got;
}

int64_t io_seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<HostMovieState*>(opaque);
    // The force flag is only a hint; without it whence can be compared and passed on as a plain
    // seek origin.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return s->file->size;
    // The game's callback takes 32-bit offsets; a larger one is refused, not cut to a wrong
    // position.
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    int32_t at = s->file->seek(s->file->opaque, int32_t(offset), whence);
    return at < 0 ? -1 : at;
}

AVCodecContext* open_decoder(const AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    c->thread_count = 1; // the same decode on every run
    if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

// The sound a frame brought, as interleaved 16-bit samples.
void append_sound(HostMovieState* s, const AVFrame* f) {
    int channels = f->ch_layout.nb_channels;
    if (channels < 1 || channels > 2 || f->nb_samples <= 0) return;
    // The first sound frame fixes the channel count and rate. Later frames with another channel
    // count are dropped, since mixing them in would break the interleaving.
    if (!s->sound_channels) {
        s->sound_channels = uint32_t(channels);
        s->sound_rate = uint32_t(f->sample_rate);
    }
    if (uint32_t(channels) != s->sound_channels) return;
    auto format = AVSampleFormat(f->format);
    bool planar = av_sample_fmt_is_planar(format);
    for (int i = 0; i < f->nb_samples; ++i)
        for (int c = 0; c < channels; ++c) {
            const uint8_t* plane = f->extended_data[planar ? c : 0];
            // Planar sound has one plane per channel; packed sound has all channels in one. For
            // sample 5 of the right channel the packed index is 5 * 2 + 1 = 11.
            int k = planar ? i : i * channels + c;
            int16_t v = 0;
            switch (av_get_packed_sample_fmt(format)) {
            // Unsigned bytes have their silence at 128: 128 becomes 0, 0 becomes -32768 and 255
            // becomes 32512.
            case AV_SAMPLE_FMT_U8: v = int16_t((int(plane[k]) - 128) << 8); break;
            case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(plane)[k]; break;
            case AV_SAMPLE_FMT_FLT: {
                // Clamped first, because converting a float outside the range of int16_t is
                // undefined.
                float x = std::clamp(reinterpret_cast<const float*>(plane)[k], -1.0f, 1.0f);
                v = int16_t(x * 32767.0f);
                break;
            }
            default: return; // a format the movies do not use
            }
            s->sound.push_back(v);
        }
}

void decode_sound_packet(HostMovieState* s, const AVPacket* p) {
    if (!s->audio) return;
    if (avcodec_send_packet(s->audio, p) < 0) return; // a damaged sound chunk is silence
    // One packet may give several frames or none. They go through s->decoded, which the video uses
    // too, so this must not run while a picture is still needed there.
    while (avcodec_receive_frame(s->audio, s->decoded) == 0) {
        append_sound(s, s->decoded);
        av_frame_unref(s->decoded);
    }
}

// Reads packets up to the next video packet (into s->packet); sound packets on
// the way are decoded. False at the end of the file or on an error.
bool read_video_packet(HostMovieState* s) {
    // The packet read ahead by read_following_sound comes first, or a video frame would be
    // skipped.
    if (s->pending_full) {
        av_packet_move_ref(s->packet, s->pending);
        s->pending_full = false;
        return true;
    }
    while (av_read_frame(s->format, s->packet) >= 0) {
        // The packet stays filled for the caller, who must unreference it.
        if (s->packet->stream_index == s->video_stream) return true;
        if (s->packet->stream_index == s->audio_stream) decode_sound_packet(s, s->packet);
        av_packet_unref(s->packet);
    }
    return false;
}

// The sound that follows the frame's video packet in the file belongs to it as well.
void read_following_sound(HostMovieState* s) {
    // With packets V1 A A V2, decoding V1 collects both A packets here and keeps V2 for the next
    // call. At the end of the file pending simply stays empty.
    while (!s->pending_full && av_read_frame(s->format, s->pending) >= 0) {
        if (s->pending->stream_index == s->video_stream) {
            s->pending_full = true;
            return;
        }
        if (s->pending->stream_index == s->audio_stream) decode_sound_packet(s, s->pending);
        av_packet_unref(s->pending);
    }
}

void bounding_box_of_change(HostMovie* m, bool whole) {
    HostMovieState* s = m->state;
    uint32_t w = m->width, h = m->height;
    if (whole) {
        s->rect[0] = 0, s->rect[1] = 0, s->rect[2] = w, s->rect[3] = h;
        return;
    }
    // The box starts inside out, so x0 > x1 after the loop means that no row differed.
    uint32_t x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* a = s->frame + size_t(y) * w;
        const uint8_t* b = s->previous + size_t(y) * w;
        // Skipping equal rows also guarantees that the two searches below stop inside the row.
        if (std::memcmp(a, b, w) == 0) continue;
        uint32_t l = 0, r = w - 1;
        while (a[l] == b[l]) ++l;
        while (a[r] == b[r]) --r;
        x0 = std::min(x0, l), x1 = std::max(x1, r);
        y0 = std::min(y0, y), y1 = y;
    }
    if (x0 > x1) {
        s->rect[2] = s->rect[3] = 0;
        return;
    }
    // Both edges are included: changes in columns 10 to 20 of rows 5 to 7 give x 10, y 5, width
    // 11, height 3.
    s->rect[0] = x0, s->rect[1] = y0, s->rect[2] = x1 - x0 + 1, s->rect[3] = y1 - y0 + 1;
}

// Decodes the movie's next frame into s->frame; false when it cannot.
bool decode_frame(HostMovie* m, bool first) {
    HostMovieState* s = m->state;
    // Must come before any packet is read, as reading already collects the new frame's sound.
    s->sound.clear();
    // Before the first frame the buffer holds nothing to compare with.
    if (!first) std::memcpy(s->previous, s->frame, size_t(m->width) * m->height);
    std::memcpy(s->previous_palette, m->palette, sizeof m->palette);
    bool got = false;
    while (!got && read_video_packet(s)) {
        int sent = avcodec_send_packet(s->video, s->packet);
        av_packet_unref(s->packet);
        if (sent < 0) return false;
        int r = avcodec_receive_frame(s->video, s->decoded);
        // The decoder needs more data before it can give a picture, so the next video packet is
        // fed to it.
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0) return false;
        got = true;
    }
    if (!got) return false;
    const AVFrame* f = s->decoded;
    // The buffers were allocated for the size in the header; a picture of another size would not
    // fit them.
    if (f->format != AV_PIX_FMT_PAL8 || uint32_t(f->width) != m->width || uint32_t(f->height) != m->height) {
        av_frame_unref(s->decoded);
        return false;
    }
    // Copied by rows because FFmpeg's lines may be longer than the picture is wide.
    for (uint32_t y = 0; y < m->height; ++y)
        std::memcpy(s->frame + size_t(y) * m->width, f->data[0] + size_t(y) * size_t(f->linesize[0]),
                    m->width);
    const auto* argb = reinterpret_cast<const uint32_t*>(f->data[1]);
    for (int i = 0; i < 256; ++i) {
        // The alpha byte is dropped: 0xFF102030 is stored as 10h, 20h, 30h.
        m->palette[i * 3] = uint8_t(argb[i] >> 16);
        m->palette[i * 3 + 1] = uint8_t(argb[i] >> 8);
        m->palette[i * 3 + 2] = uint8_t(argb[i]);
    }
    // The picture and palette are copied out by now; the sound read next reuses the same frame
    // object.
    av_frame_unref(s->decoded);
    read_following_sound(s);
    // A new palette can change the look of pixels whose index is the same, so the whole frame then
    // counts as changed.
    m->new_palette = first || std::memcmp(m->palette, s->previous_palette, sizeof m->palette) != 0;
    bounding_box_of_change(m, m->new_palette != 0);
    return true;
}

// The frame's sound goes to the mixer's movie source.
void play_frame_sound(HostMovieState* s) {
    if (!s->sound_wanted || s->sound.empty()) return;
    // The source is started only with the first sound, when its rate and channel count are known.
    if (!s->sound_started) {
        host_audio_movie_start(int(s->sound_rate), int(s->sound_channels));
        s->sound_started = true;
    }
    // The mixer gets the count per channel: 4410 stereo values are 2205.
    host_audio_movie_queue(s->sound.data(), uint32_t(s->sound.size() / s->sound_channels));
}

void release(HostMovie* m) {
    HostMovieState* s = m->state;
    if (s) {
        if (s->sound_started) host_audio_movie_stop();
        avcodec_free_context(&s->video);
        avcodec_free_context(&s->audio);
        // The format reads through s->io, so it is closed first. With custom I/O FFmpeg leaves the
        // context and its buffer to us.
        if (s->format) avformat_close_input(&s->format);
        if (s->io) {
            // Freed through the context, since FFmpeg may have replaced the buffer allocated in
            // open_streams.
            av_freep(&s->io->buffer);
            avio_context_free(&s->io);
        }
        av_packet_free(&s->packet);
        av_packet_free(&s->pending);
        av_frame_free(&s->decoded);
        give(s->frame);
        give(s->previous);
        give(s->previous_palette);
        delete s;
    }
    give(m);
}

bool open_streams(HostMovie* m, uint32_t flags, uint32_t extra_buffer) {
    HostMovieState* s = m->state;
    // Between 4096 bytes and 1 MiB, so a request of 0 still gives a working buffer.
    uint32_t buffer_size = std::clamp(extra_buffer, 4096u, 1u << 20);
    auto* buffer = static_cast<uint8_t*>(av_malloc(buffer_size));
    if (!buffer) return false;
    s->io = avio_alloc_context(buffer, int(buffer_size), 0, s, io_read, nullptr, io_seek);
    if (!s->io) {
        // Until the context exists nothing else owns the buffer; afterwards release() frees it.
        av_free(buffer);
        return false;
    }
    s->format = avformat_alloc_context();
    if (!s->format) return false;
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only the Smacker demuxer: other formats are never probed.
    const AVInputFormat* smk = av_find_input_format("smk");
    if (!smk || avformat_open_input(&s->format, nullptr, smk, nullptr) < 0) return false; // frees format
    // The first stream of each type is taken, the sound only if the caller asked for tracks.
    for (unsigned i = 0; i < s->format->nb_streams; ++i) {
        const AVStream* st = s->format->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && s->video_stream < 0)
            s->video_stream = int(i);
        else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && s->audio_stream < 0 &&
                 (flags & HOST_MOVIE_TRACKS))
            s->audio_stream = int(i);
    }
    if (s->video_stream < 0) return false;
    const AVStream* vs = s->format->streams[s->video_stream];
    const AVCodecParameters* vp = vs->codecpar;
    if (vp->codec_id != AV_CODEC_ID_SMACKVIDEO || vp->width <= 0 || vp->height <= 0 ||
        uint32_t(vp->width) > HOST_MOVIE_MAX_SIDE || uint32_t(vp->height) > HOST_MOVIE_MAX_SIDE ||
        vs->duration <= 0 || vs->time_base.num <= 0 || vs->time_base.den <= 0)
        return false;
    m->width = uint32_t(vp->width);
    m->height = uint32_t(vp->height);
    m->frames = uint32_t(std::min<int64_t>(vs->duration, 0xFFFFFF));
    // One tick of the time base is taken as one frame: 1/10 gives 100000000 ns.
    s->frame_ns = uint64_t(vs->time_base.num) * 1000000000ull / uint64_t(vs->time_base.den);
    s->video = open_decoder(vs);
    if (!s->video) return false;
    if (s->audio_stream >= 0) {
        AVCodecID id = s->format->streams[s->audio_stream]->codecpar->codec_id;
        // The sound codings a Smacker file has; a Bink track is not played.
        if (id == AV_CODEC_ID_SMACKAUDIO || id == AV_CODEC_ID_PCM_U8 || id == AV_CODEC_ID_PCM_S16LE)
            s->audio = open_decoder(s->format->streams[s->audio_stream]);
        // A movie whose sound cannot be decoded still opens, and plays silently.
        if (!s->audio) s->audio_stream = -1;
    }
    s->packet = av_packet_alloc();
    s->pending = av_packet_alloc();
    s->decoded = av_frame_alloc();
    return s->packet && s->pending && s->decoded;
}

} // namespace

void host_movie_set_sound_driver(int32_t driver) {
    g_driver = driver;
}
void host_movie_use_mmx(int32_t on) {
    g_mmx = on;
}
void host_movie_set_memory(HostMovieAllocFn alloc, HostMovieFreeFn free) {
    g_alloc = alloc;
    g_free = free;
}

HostMovie* host_movie_open(const HostMovieFile* file, uint32_t flags, uint32_t extra_buffer) {
    if (!file || !file->read || !file->seek) return nullptr;
    av_log_set_level(AV_LOG_QUIET); // failures come back as results
    auto* m = static_cast<HostMovie*>(take(sizeof(HostMovie)));
    if (!m) return nullptr;
    std::memset(m, 0, sizeof *m);
    m->state = new HostMovieState;
    // Only the pointer is kept, so the caller's HostMovieFile must live until the movie is closed.
    m->state->file = file;
    HostMovieState* s = m->state;
    if (!open_streams(m, flags, extra_buffer)) {
        release(m);
        return nullptr;
    }
    size_t pixels = size_t(m->width) * m->height;
    s->frame = static_cast<uint8_t*>(take(uint32_t(pixels)));
    s->previous = static_cast<uint8_t*>(take(uint32_t(pixels)));
    s->previous_palette = static_cast<uint8_t*>(take(sizeof m->palette));
    s->sound_wanted = g_driver != -1;
    if (!s->frame || !s->previous || !s->previous_palette || !decode_frame(m, true)) {
        release(m);
        return nullptr;
    }
    return m;
}

void host_movie_to_buffer(HostMovie* m, uint32_t left, uint32_t top, uint32_t pitch, uint32_t height,
                          void* buffer) {
    if (!m) return;
    HostMovieState* s = m->state;
    // Nothing is drawn yet. The buffer must stay valid for the following host_movie_do_frame
    // calls; null turns the drawing off.
    s->target = static_cast<uint8_t*>(buffer);
    s->target_left = left, s->target_top = top, s->target_pitch = pitch, s->target_height = height;
}

int host_movie_do_frame(HostMovie* m) {
    if (!m) return 1;
    HostMovieState* s = m->state;
    if (s->failed) return 1;
    // Time counts from the first frame shown, so a pause after opening does not make the movie
    // late.
    if (!s->started) {
        s->started = true;
        s->start_ns = host_time_ns();
    }
    uint32_t x = s->rect[0], y = s->rect[1], w = s->rect[2], h = s->rect[3];
    // Added in 64 bits so that a large offset cannot wrap round and pass the test below.
    uint64_t column = uint64_t(s->target_left) + x;
    if (s->target && column < s->target_pitch) {
        // Cut at the right edge: at column 600 of a 640 pitch, a 320 wide change copies 40 bytes
        // per row. Pixels outside the rectangle are left as the earlier frames drew them.
        uint32_t cols = uint32_t(std::min<uint64_t>(w, s->target_pitch - column));
        for (uint32_t r = 0; r < h; ++r) {
            uint64_t row = uint64_t(s->target_top) + y + r;
            if (row >= s->target_height) break;
            std::memcpy(s->target + row * s->target_pitch + column, s->frame + size_t(y + r) * m->width + x,
                        cols);
        }
    }
    s->rect_pending = w && h;
    play_frame_sound(s);
    return 0;
}

int host_movie_to_buffer_rect(HostMovie* m) {
    if (!m || !m->state->rect_pending) return 0;
    HostMovieState* s = m->state;
    // The rectangle is handed out once per host_movie_do_frame; a second call returns 0.
    s->rect_pending = false;
    m->last_rect_x = s->rect[0];
    m->last_rect_y = s->rect[1];
    m->last_rect_w = s->rect[2];
    m->last_rect_h = s->rect[3];
    return 1;
}

void host_movie_next_frame(HostMovie* m) {
    if (!m || m->state->failed) return;
    HostMovieState* s = m->state;
    s->rect_pending = false;
    // With 10 frames the last index is 9, so a step from there ends the movie. The failed flag
    // then makes host_movie_do_frame return 1 from now on.
    if (m->current_frame + 1 >= m->frames || !decode_frame(m, false)) {
        s->failed = true;
        return;
    }
    ++m->current_frame;
}

int host_movie_wait(HostMovie* m) {
    if (!m || !m->state->started) return 0;
    HostMovieState* s = m->state;
    // The due time is counted from the start, not from the frame before, so delays do not add up:
    // at 100 ms a frame, frame 3 is due after 300 ms.
    return host_time_ns() < s->start_ns + uint64_t(m->current_frame) * s->frame_ns ? 1 : 0;
}

void host_movie_close(HostMovie* m) {
    if (m) release(m);
}

HostMovieSound host_movie_frame_sound(const HostMovie* m) {
    if (!m) return {nullptr, 0, 0, 0};
    const HostMovieState* s = m->state;
    uint32_t ch = s->sound_channels;
    // The pointer leads into the movie's own buffer and holds only until the next frame is decoded
    // or the movie is closed. Without any sound so far the count is 0, which also avoids dividing
    // by zero channels.
    return {s->sound.data(), ch ? uint32_t(s->sound.size() / ch) : 0, ch, s->sound_rate};
}
