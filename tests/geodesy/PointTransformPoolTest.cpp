// The pool of transforms a long run converts with: every index of every
// batch taken once, each with the transform of the thread that took it, and
// a failure of a block thrown to the caller.

#include "geodesy/PointTransformPool.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

using namespace geodesy;

TEST(PointTransformPool, EveryIndexOfEveryBatchIsTakenOnce)
{
    PointTransformPool pool({tkShift, 0, 1, 10, 20, 1, 0, {}, {}});
    ASSERT_TRUE(pool.setUp(4));
    EXPECT_EQ(pool.threads(), 4);
    // Many small batches one after another, as a run hands them over.
    for (size_t count : {1u, 7u, 1000u, 12345u}) {
        for (int round = 0; round < 50; ++round) {
            std::vector<std::atomic<int>> taken(count);
            std::vector<double> xs(count);
            pool.forEach(count, 3, [&](PointTransform &t, size_t begin, size_t end) {
                for (size_t k = begin; k < end; ++k) {
                    ++taken[k];
                    double x = static_cast<double>(k), y = 0;
                    t.apply(x, y);
                    xs[k] = x;
                }
            });
            for (size_t k = 0; k < count; ++k) {
                ASSERT_EQ(taken[k], 1) << count << " " << k;
                ASSERT_EQ(xs[k], static_cast<double>(k) + 20);
            }
        }
    }
}

// Started and finished apart, with other work of the caller in between (a
// run reads its next batch meanwhile): every index taken once all the same,
// batches of nothing included, and a finish without a batch waits for none.
TEST(PointTransformPool, ABatchStartedConvertsWhileTheCallerWorks)
{
    PointTransformPool pool({tkShift, 0, 1, 10, 20, 1, 0, {}, {}});
    ASSERT_TRUE(pool.setUp(3));
    pool.finish();
    for (size_t count : {0u, 1u, 5000u, 0u, 777u}) {
        std::vector<std::atomic<int>> taken(count);
        const PointTransformPool::Work work = [&](PointTransform &, size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k)
                ++taken[k];
        };
        pool.start(count, 16, work);
        volatile double meanwhile = 0;
        for (int k = 0; k < 100000; ++k)
            meanwhile = meanwhile + k;
        pool.finish();
        pool.finish();
        for (size_t k = 0; k < count; ++k)
            ASSERT_EQ(taken[k], 1) << count << " " << k;
    }
}

TEST(PointTransformPool, AFailedBlockIsThrownToTheCaller)
{
    PointTransformPool pool({tkShift, 0, 1, 0, 0, 1, 0, {}, {}});
    ASSERT_TRUE(pool.setUp(3));
    std::atomic<size_t> done{0};
    EXPECT_THROW(pool.forEach(100, 1,
                              [&](PointTransform &, size_t begin, size_t) {
                                  if (begin == 42)
                                      throw std::runtime_error("block 42");
                                  ++done;
                              }),
                 std::runtime_error);
    EXPECT_EQ(done, 99u);
    // The pool serves the next batch.
    done = 0;
    pool.forEach(10, 1, [&](PointTransform &, size_t, size_t) { ++done; });
    EXPECT_EQ(done, 10u);
}

TEST(PointTransformPool, ARefusedDefinitionIsSaid)
{
    PointTransformPool pool({tkProjections, 0, 1, 0, 0, 1, 0, QStringLiteral("+proj=tmerc +ellps=krass"), {}});
    EXPECT_FALSE(pool.setUp());
    EXPECT_TRUE(pool.error().startsWith(QStringLiteral("Ошибка при формировании проекции "))) << pool.error().toStdString();
}

// A run takes no more threads than other work leaves processors free (a
// thread more only waits for one), at least one, and a long run two where
// the process may use two processors.
TEST(PointTransformPool, ThreadsAreTheFreeProcessors)
{
    struct Case {
        int allowed;
        double busy;
        int free;
    };
    const Case cases[] = {
        {8, 0, 8},   {8, 4.9, 3}, {8, 7.5, 1}, {8, 40, 1}, {1, 0, 1},
        {4, -2, 4},  {8, std::numeric_limits<double>::quiet_NaN(), 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::freeProcessors(c.allowed, c.busy), c.free) << c.allowed << " " << c.busy;
    const int threads = PointTransformPool::threadsFor(1000000);
    // A long run overlaps reading with converting wherever it may.
    EXPECT_GE(threads, std::min(2, platform::allowedProcessors()));
    EXPECT_LE(threads, 4);
    EXPECT_EQ(PointTransformPool::threadsFor(100), 1);
}
