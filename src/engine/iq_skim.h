// Every CW signal of a wideband I/Q band (an SDR's 48 to 192 kHz), each on its own channel of
// the wideband channelizer and its own channel decoder, by the audio skim's rules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/iq_sample.h"
#include "base/result.h"
#include "base/worker_pool.h"
#include "dsp/wideband_channelizer.h"
#include "engine/band_skim.h"
#include "sources/sample_source.h"

namespace velkor {

// The band's edges, where the receiver's own filters roll off, are left out: this share of
// the rate at each end.
constexpr float kIqBandEdgeShare = 0.04f;

struct IqSkim {
    // Lines, spots and channels go to `band` (its audio spectrum is unused); channel
    // frequencies are offsets from the band's centre, negative below it. The channels are
    // decoded on `threads` threads, the caller's among them; what comes out does not depend
    // on how many.
    IqSkim(BandSkim& band, float input_rate_hz, size_t threads = 1);

    BandSkim& band;
    WidebandChannelizer channelizer;
    // Runs new channels over the last seconds of input, so their first characters come out.
    WidebandChannelizer rewinder;
    // The last whole blocks of input, oldest first once unrolled; whole blocks, so a
    // rewound channel's output joins the live one's without a gap.
    std::vector<IqSample> recent;
    size_t recent_next = 0;
    size_t recent_count = 0;
    std::vector<IqSample> pending; // input short of a whole block
    // Per band-FFT bin: the averaged power through a Hann window; and where it lands on the
    // skimmer's grid.
    std::vector<float> power;
    std::vector<int> grid_bin;
    std::vector<float> grid; // amplitudes on the skimmer's grid, the band's lowest bin first
    std::vector<float> floor_scratch;
    float noise_floor_db = 0.0f; // the grid's, surveyed for the next analysis step
    float grid_first_hz = 0.0f;
    // Which channelizer channel feeds which skimmer channel.
    struct Link {
        uint64_t skimmer_id = 0;
        WidebandChannelizer::ChannelId channel = 0;
    };
    std::vector<Link> links;
    // What each link's decoder gave in the last block: its text, and where each sample's
    // share of it ends. The band takes it in link order, as a single thread would.
    struct BlockText {
        std::string text;
        struct Piece {
            size_t sample = 0; // of the block's output
            size_t end = 0;    // in text
        };
        std::vector<Piece> pieces;
        std::string scratch; // the decoder's own
    };
    std::vector<BlockText> block_texts; // one per link
    std::unique_ptr<WorkerPool> workers;
    uint64_t input_frames = 0; // taken through whole blocks so far
    std::vector<uint64_t> removed_scratch;
    uint64_t next_analysis_sample = 0; // engine-rate sample of the next analysis step
};

// Takes in any amount of I/Q input; decodes what whole blocks of it hold.
void skim_iq(IqSkim& skim, std::span<const IqSample> input);

// Runs silence after the recording so the last characters come out, then ends every stretch.
void finish_iq_skim(IqSkim& skim);

// Why a band at `rate_hz` cannot be skimmed: below the decoders' rate there is no band, only
// audio. None when it can.
ErrorText unfit_iq_rate(double rate_hz);

// Skims a whole I/Q recording, read from the source to its end. `on_start` is called once
// the source's rate is found fit for skimming, `on_read` with the samples of every block read.
ErrorText skim_iq_source(BandSkim& band, IqSource& source,
                         const std::function<void()>& on_start = {},
                         const std::function<void(size_t)>& on_read = {}, size_t threads = 1);

} // namespace velkor
