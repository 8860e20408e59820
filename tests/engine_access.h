// The engine's own state for tests that set up what no input reaches quickly: a spectrum
// with chosen peaks, channels at chosen frequencies, a received text, a clock that jumps.
#pragma once

#include "engine/engine.h"
#include "spectrum_test_access.h"

namespace velkor {

struct EngineTestAccess {
    static std::string& text(Engine& engine) { return engine.text_; }
    static SpectrumAnalyzer& spectrum(Engine& engine) { return engine.spectrum_; }
    static SpectrumAnalyzer::Magnitudes& peak_hold(Engine& engine) {
        return SpectrumTestAccess::peak_hold(engine.spectrum_);
    }
    static ChannelDecoder& main_decoder(Engine& engine) { return engine.main_decoder_; }
    static std::vector<SkimmerChannel>& skimmer_channels(Engine& engine) {
        return engine.skimmer_channels_;
    }
    static uint64_t& next_channel_id(Engine& engine) { return engine.next_channel_id_; }
    static HeardList& heard(Engine& engine) { return engine.heard_; }
    static std::vector<std::string>& words(Engine& engine) { return engine.words_; }
    static uint64_t& samples_taken(Engine& engine) { return engine.samples_taken_; }
    static bool pause_jump_done(const Engine& engine) { return engine.pause_jump_done_; }
    static size_t history_count(const Engine& engine) { return engine.input_history_.count; }
};

} // namespace velkor
