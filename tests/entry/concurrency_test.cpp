// Many host threads calling at once, each on its own records: no data race (the test
// command runs this under ThreadSanitizer), and no thread sees another thread's calls, its
// jitter or the pyramids it keeps.
#include <gtest/gtest.h>

#include <barrier>
#include <random>
#include <string>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include <tolix/surface_export.h>

#include "hostside/buffers/host_buffers.h"
#include "hostside/checks/call_sequence.h"
#include "hostside/checks/seed_cases.h"
#include "hostside/plain/plain_reference.h"
#include "optics/facet_model.h"

namespace tolix::testing {
namespace {

constexpr int thread_count = 16;
constexpr int calls_per_thread = 10000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct PlannedCall {
    std::int32_t request;
    HostBuffers host;
    bool depends_on_jitter;  // a sag or trace whose given ray meets no facet: the retry decides
};

struct Answer {
    std::int32_t result;
    std::vector<unsigned char> ray;
    std::vector<unsigned char> surface;
    bool operator==(const Answer&) const = default;
};

// Call i of a long mixed sequence: every request kind (traces most often), with rays that hit,
// reflect, mirror, miss, and rays near the apex that only the jittered retry may hit.
PlannedCall planned_call(int i) {
    constexpr std::int32_t requests[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                         std::numeric_limits<std::int32_t>::min(), 5, 4, 3};
    const std::int32_t request = requests[i % 16];
    const double x = -1.0 + 0.013 * (i % 151);
    const double y = 0.7 - 0.011 * (i % 127);
    optics::PyramidAngles angles = default_angles();
    optics::Vector3 start{x, y, -5.0};
    optics::Vector3 direction{0.0, 0.0, 1.0};
    double index_before = 1.0;
    double index_after = 1.5;
    switch (i % 7) {
    case 0:
        break;
    case 1:  // steep facets, leaving a denser medium: total internal reflection for many
        angles = uniform_base_angles(60.0);
        start = {x, y, -2.0};
        direction = {0.6, 0.0, 0.8};
        index_before = 1.5;
        index_after = 1.0;
        break;
    case 2:  // a mirror
        direction = {0.0, 0.6, 0.8};
        index_after = -1.0;
        break;
    case 3:  // close to the apex, nearly level: the given ray misses, the retry may hit
        start = {i % 2 == 0 ? 0.001 : 0.0005, (i % 2 == 0 ? 0.0015 : 0.001) * (i % 4 < 2 ? 1.0 : -1.0), 0.0};
        direction = {-1.0, 0.0, 0.1};
        break;
    case 4:  // against every facet normal: both attempts miss
        direction = {0.0, 0.0, -1.0};
        break;
    case 5:  // degenerate wedges: facets 1 and 3 share a normal
        angles.base_angle = {10.0, 10.0, -10.0, 10.0};
        start.z = 0.0;
        break;
    case 6:  // what a host's cells and rays may hold besides numbers
        angles.base_angle[i % 4] = nan;
        angles.cross_tilt[i % 3] = i % 2 == 0 ? inf : 90.0;
        start.x = i % 5 == 0 ? inf : x;
        break;
    }
    PlannedCall call{request, host_with_ray(start, direction, angles), false};
    call.host.set_request(request, i % 11 - 1);
    call.host.set_indices(index_before, index_after);
    call.host.set_fail_code(i - 100);
    call.host.set_bounds((i % 13) * 25 - 25, i % 17 - 1);  // param_last up to 275; extra inside the table
    const bool intersects = request == Sag || request == TraceFlat || request == Trace;
    call.depends_on_jitter =
        intersects && plain::intersect_pyramid(start, direction, plain::build_pyramid(angles)).hit_facet == 0;
    return call;
}

Answer make_call(PlannedCall& call) {
    const std::int32_t result = UserDefinedSurface3(call.host.ray_record(), call.host.surface_record());
    return {result, call.host.ray, call.host.surface};
}

// Moves this thread's generator on by `calls` describe requests.
void warm_up(int calls) {
    HostBuffers host = host_with_ray({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    host.set_request(Describe, 0);
    for (int i = 0; i < calls; ++i) {
        UserDefinedSurface3(host.ray_record(), host.surface_record());
    }
}

// The sequence on one thread of its own, which starts from the generator's fixed state as
// a freshly loaded module does.
std::vector<Answer> lone_thread_answers() {
    std::vector<Answer> answers;
    std::thread([&] {
        answers.reserve(calls_per_thread);
        for (int i = 0; i < calls_per_thread; ++i) {
            PlannedCall call = planned_call(i);
            answers.push_back(make_call(call));
        }
    }).join();
    return answers;
}

struct ThreadReport {
    std::vector<int> differing_calls;
    int differing_jitter_calls = 0;
};

// Runs the sequence on every thread at once, thread t after `warm_ups(t)` calls of its own,
// and compares each answer with the lone thread's as it comes.
template <class WarmUps>
std::vector<ThreadReport> run_threads(const std::vector<Answer>& reference, WarmUps warm_ups) {
    std::vector<ThreadReport> reports(thread_count);
    std::barrier start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            warm_up(warm_ups(t));
            start.arrive_and_wait();
            ThreadReport& report = reports[static_cast<std::size_t>(t)];
            for (int i = 0; i < calls_per_thread; ++i) {
                PlannedCall call = planned_call(i);
                if (make_call(call) == reference[static_cast<std::size_t>(i)]) {
                    continue;
                }
                if (call.depends_on_jitter) {
                    ++report.differing_jitter_calls;
                } else {
                    report.differing_calls.push_back(i);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return reports;
}

TEST(Concurrency, EveryThreadGetsTheAnswersOfALoneThread) {
    const std::vector<Answer> reference = lone_thread_answers();
    const auto reports = run_threads(reference, [](int) { return 0; });
    for (int t = 0; t < thread_count; ++t) {
        const ThreadReport& report = reports[static_cast<std::size_t>(t)];
        EXPECT_TRUE(report.differing_calls.empty()) << "thread " << t << ", first at call " << report.differing_calls.front();
        EXPECT_EQ(report.differing_jitter_calls, 0) << "thread " << t;
    }
}

TEST(Concurrency, AnswersThatDoNotDependOnTheJitterIgnoreTheGeneratorPosition) {
    const std::vector<Answer> reference = lone_thread_answers();
    // The sequence holds retries that hit and retries that miss.
    int retry_hits = 0;
    int retry_misses = 0;
    for (int i = 0; i < calls_per_thread; ++i) {
        const PlannedCall call = planned_call(i);
        const std::int32_t result = reference[static_cast<std::size_t>(i)].result;
        if (call.depends_on_jitter && call.request == Trace) {
            (result == 0 ? retry_hits : retry_misses) += 1;
        }
    }
    ASSERT_GT(retry_hits, 0);
    ASSERT_GT(retry_misses, 0);

    // Each thread's generator sits somewhere else when the sequence starts.
    const auto reports = run_threads(reference, [](int t) { return 1 + 3 * t; });
    int differing_jitter_calls = 0;
    for (int t = 0; t < thread_count; ++t) {
        const ThreadReport& report = reports[static_cast<std::size_t>(t)];
        EXPECT_TRUE(report.differing_calls.empty()) << "thread " << t << ", first at call " << report.differing_calls.front();
        differing_jitter_calls += report.differing_jitter_calls;
    }
    EXPECT_GT(differing_jitter_calls, 0) << "the other generator positions changed no retry";
}

// The fuzzer's seed sequences, and more of their kind made from the seeds' first cases with
// steps drawn at random: returns to a pyramid with the same bits or one bit changed, more
// pyramids than a thread keeps, every request.
std::vector<hostcheck::CallSequence> call_sequences() {
    std::vector<hostcheck::CallSequence> sequences;
    const std::vector<hostcheck::NamedCase> seeds = hostcheck::seed_cases();
    for (const hostcheck::NamedCase& seed : seeds) {
        sequences.push_back(seed.sequence());
    }
    std::mt19937_64 draw(0x73657175656E6365);
    for (int i = 0; i < 40; ++i) {
        hostcheck::CallSequence s{seeds[draw() % seeds.size()].surface_case, {}};
        s.first.request = Trace;
        for (std::size_t k = 0; k < hostcheck::max_steps; ++k) {
            const std::uint64_t b = draw();
            // Mostly traces and sags with small moves of the ray, and changes now and then.
            s.steps.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8 & 0x7 ? 0 : b >> 11),
                               static_cast<std::uint8_t>(b >> 16), static_cast<std::uint8_t>(b >> 24),
                               static_cast<std::uint8_t>(b >> 32 & 0x3 ? b >> 34 & 0x1 : b >> 40),
                               static_cast<std::int8_t>(static_cast<std::int8_t>(b >> 48) / 4),
                               static_cast<std::int8_t>(static_cast<std::int8_t>(b >> 56) / 4), 0});
        }
        sequences.push_back(s);
    }
    return sequences;
}

TEST(Concurrency, CallSequencesOnEveryThreadGiveThePlainAnswers) {
    const std::vector<hostcheck::CallSequence> sequences = call_sequences();
    // Each thread goes through the sequences in an order of its own, so that at any moment
    // the threads hold other pyramids and their generators stand elsewhere.
    std::vector<std::string> failures(thread_count);
    std::barrier start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (std::size_t r = 0; r < sequences.size() && failures[static_cast<std::size_t>(t)].empty(); ++r) {
                const std::size_t i = (r * 7 + static_cast<std::size_t>(t) * 13) % sequences.size();
                // This thread has made no call but through the checks, so the plain reference's
                // generator follows its own.
                const hostcheck::SequenceFindings f = hostcheck::check_sequence(sequences[i], hostcheck::CallThread::current);
                if (!f.lines.empty()) {
                    failures[static_cast<std::size_t>(t)] =
                        "sequence " + std::to_string(i) + ", call " + std::to_string(f.call) + ": " + f.lines.front();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], "") << "thread " << t;
    }
}

}  // namespace
}  // namespace tolix::testing
