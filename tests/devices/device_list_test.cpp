// Enumeration on the private server: real names, channel counts, rates and formats.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/audio_devices.h"
#include "sound_server.h"

namespace velkor {
namespace {

// The pointer returned points into the caller's vector, so it stays valid while that vector lives
// unchanged. The name must match exactly, and nullptr means that no device has it.
const AudioDeviceInfo* find_device(const std::vector<AudioDeviceInfo>& devices,
                                   const std::string& name) {
    for (const AudioDeviceInfo& device : devices)
        if (device.name == name) return &device;
    return nullptr;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(DeviceList, ReportsTheSinksAndTheirMonitorsAsTheServerSeesThem) {
    const std::vector<AudioDeviceInfo> devices = describe_devices();
    const AudioDeviceInfo* monitor = find_device(devices, test::kTestSinkMonitorName);
    // This has to be an ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->input_channels, 1u);
    EXPECT_EQ(monitor->output_channels, 0u);
    EXPECT_EQ(monitor->preferred_rate, 48000u);
    // The fallback test in DeviceChoice depends on this default and on the 48000 Hz above: an
    // unknown input name must open this very device at that rate.
    EXPECT_TRUE(monitor->is_default_input);
    EXPECT_NE(std::find(monitor->native_formats.begin(), monitor->native_formats.end(),
                        SampleFormat::F32),
              monitor->native_formats.end());

    const AudioDeviceInfo* sink = find_device(devices, test::kTestSinkName);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->output_channels, 1u);
    EXPECT_EQ(sink->input_channels, 0u);
    EXPECT_TRUE(sink->is_default_output);
    const AudioDeviceInfo* monitor_out = find_device(devices, test::kMonitorSinkName);
    ASSERT_NE(monitor_out, nullptr);
    // Naming this sink elsewhere proves something just because it is not the default.
    EXPECT_FALSE(monitor_out->is_default_output);

    // The name lists are checked in both directions: a monitor is offered for capture and not for
    // playback, a sink the other way round.
    const DeviceNames names = list_devices();
    EXPECT_TRUE(contains(names.capture, test::kTestSinkMonitorName));
    EXPECT_TRUE(contains(names.capture, test::kMonitorSinkMonitorName));
    EXPECT_FALSE(contains(names.capture, test::kTestSinkName));
    EXPECT_TRUE(contains(names.playback, test::kTestSinkName));
    EXPECT_TRUE(contains(names.playback, test::kMonitorSinkName));
    EXPECT_FALSE(contains(names.playback, test::kTestSinkMonitorName));
}

} // namespace
} // namespace velkor
