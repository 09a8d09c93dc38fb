// Region algebra against a brute-force pixel set, and the flattened record.
#include "platform/gfx/Region.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace gfx {
namespace {

using PixelSet = std::set<std::pair<int, int>>;
constexpr int kField = 24;

PixelSet pixels(const Region& r) {
  PixelSet s;
  for (int y = -4; y < kField + 4; ++y)
    for (int x = -4; x < kField + 4; ++x)
      if (r.contains(x, y)) s.insert({x, y});
  return s;
}

Region randomRegion(std::mt19937& rng) {
  std::uniform_int_distribution<int> c(0, kField), n(0, 5);
  std::vector<IntRect> rs;
  for (int i = n(rng); i > 0; --i) {
    int a = c(rng), b = c(rng), d = c(rng), e = c(rng);
    rs.push_back({std::min(a, b), std::min(d, e), std::max(a, b), std::max(d, e)});
  }
  return Region::fromRects(rs);
}

// Bands sorted, disjoint, non-empty, spans sorted and separated, equal neighbours merged.
void expectCanonical(const Region& r) {
  const auto& bands = r.bands();
  for (size_t i = 0; i < bands.size(); ++i) {
    ASSERT_LT(bands[i].top, bands[i].bottom);
    ASSERT_FALSE(bands[i].spans.empty());
    for (size_t j = 0; j < bands[i].spans.size(); ++j) {
      ASSERT_LT(bands[i].spans[j].left, bands[i].spans[j].right);
      if (j) {
        ASSERT_LT(bands[i].spans[j - 1].right, bands[i].spans[j].left);
      }
    }
    if (i) {
      ASSERT_LE(bands[i - 1].bottom, bands[i].top);
      if (bands[i - 1].bottom == bands[i].top) {
        ASSERT_NE(bands[i - 1].spans, bands[i].spans);
      }
    }
  }
}

TEST(Region, AlgebraAgreesWithPixelSets) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const Region a = randomRegion(rng), b = randomRegion(rng);
    const PixelSet pa = pixels(a), pb = pixels(b);
    PixelSet u, i, d, x;
    for (auto p : pa) (pb.count(p) ? i : d).insert(p);
    u = pa;
    u.insert(pb.begin(), pb.end());
    for (auto p : u)
      if (pa.count(p) != pb.count(p)) x.insert(p);
    const Region ru = a.unite(b), ri = a.intersect(b), rd = a.subtract(b), rx = a.exclusiveOr(b);
    for (const Region* r : {&ru, &ri, &rd, &rx}) expectCanonical(*r);
    EXPECT_EQ(pixels(ru), u);
    EXPECT_EQ(pixels(ri), i);
    EXPECT_EQ(pixels(rd), d);
    EXPECT_EQ(pixels(rx), x);
    // Equal pixel sets give equal regions, whatever the order of building.
    EXPECT_EQ(b.unite(a), ru);

    PixelSet off;
    for (auto [px, py] : pa) off.insert({px + 3, py - 2});
    EXPECT_EQ(pixels(a.offset(3, -2)), off);

    // Inset by (1, 2): a pixel stays when its 3x5 neighbourhood is inside; outset is the dilation.
    PixelSet in, out;
    for (int y = -4; y < kField + 4; ++y)
      for (int x2 = -4; x2 < kField + 4; ++x2) {
        bool all = true, any = false;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const bool has = pa.count({x2 + dx, y + dy}) != 0;
            all = all && has;
            any = any || has;
          }
        if (all) in.insert({x2, y});
        if (any) out.insert({x2, y});
      }
    const Region rin = a.inset(1, 2), rout = a.inset(-1, -2);
    expectCanonical(rin);
    EXPECT_EQ(pixels(rin), in);
    EXPECT_EQ(pixels(rout), out);

    std::uniform_int_distribution<int> c(-2, kField);
    IntRect probe{c(rng), c(rng), 0, 0};
    probe.right = probe.left + 1 + round % 5;
    probe.bottom = probe.top + 1 + round % 3;
    bool meets = false, inside = true;
    for (int y = probe.top; y < probe.bottom; ++y)
      for (int x2 = probe.left; x2 < probe.right; ++x2) {
        meets = meets || pa.count({x2, y});
        inside = inside && pa.count({x2, y});
      }
    EXPECT_EQ(a.intersects(probe), meets);
    EXPECT_EQ(a.containsRect(probe), inside);

    auto flat = a.flatten();
    ASSERT_TRUE(flat);
    auto back = Region::unflatten(flat->data(), flat->size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);
  }
}

TEST(Region, MapScalesEdges) {
  const Region r = Region(IntRect{0, 0, 10, 10}).unite(Region(IntRect{10, 10, 20, 20}));
  const Region m = r.map({0, 0, 20, 20}, {100, 100, 140, 120});
  EXPECT_EQ(m, Region(IntRect{100, 100, 120, 110}).unite(Region(IntRect{120, 110, 140, 120})));
}

std::vector<uint8_t> be(std::initializer_list<int> words) {
  std::vector<uint8_t> out;
  for (int w : words) {
    out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(w & 0xFF));
  }
  return out;
}

TEST(Region, FlattenedBytes) {
  // Rectangle: size and bounding box only (top, left, bottom, right).
  const Region rect(IntRect{10, 20, 30, 40});
  EXPECT_EQ(*rect.flatten(ByteOrder::kBig), be({10, 20, 10, 40, 30}));
  // L shape: a 10-wide column 20 high, with a foot 20 wide on its lower half.
  const Region ell = Region(IntRect{0, 0, 10, 20}).unite(Region(IntRect{0, 10, 20, 20}));
  const auto expected = be({36, 0, 0, 20, 20, 0, 0, 10, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF});
  EXPECT_EQ(*ell.flatten(ByteOrder::kBig), expected);
  auto little = *ell.flatten(ByteOrder::kLittle);
  ASSERT_EQ(little.size(), expected.size());
  for (size_t i = 0; i < little.size(); i += 2) {
    EXPECT_EQ(little[i], expected[i + 1]);
    EXPECT_EQ(little[i + 1], expected[i]);
  }
  auto back = Region::unflatten(expected.data(), expected.size(), ByteOrder::kBig);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, ell);
  // Empty region: size 10, empty box.
  EXPECT_EQ(*Region().flatten(ByteOrder::kBig), be({10, 0, 0, 0, 0}));
  // Outside 16 bits: refused.
  EXPECT_FALSE(Region(IntRect{0, 0, 40000, 5}).flatten());
}

TEST(Region, DamagedRecordsAreRefused) {
  const auto good = be({36, 0, 0, 20, 20, 0, 0, 10, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shorter than a header", be({10, 0, 0})},
      {"size beyond the bytes", std::vector<uint8_t>(good.begin(), good.end() - 2)},
      {"size below the header", be({8, 0, 0, 1, 1})},
      {"no final terminator", be({16, 0, 0, 20, 20, 0, 0, 10})},
      {"odd number of points", be({22, 0, 0, 1, 10, 0, 0, 10, 0x7FFF, 0x7FFF, 0x7FFF})},
      {"rows going up", be({36, 0, 0, 20, 20, 10, 0, 10, 0x7FFF, 0, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF})},
      {"points out of order", be({20, 0, 0, 20, 20, 0, 10, 0, 0x7FFF, 0x7FFF})},
      {"region left open", be({20, 0, 0, 20, 10, 0, 0, 10, 0x7FFF, 0x7FFF})},
      {"box does not match", be({36, 0, 0, 99, 20, 0, 0, 10, 0x7FFF, 10, 10, 20, 0x7FFF, 20, 0, 20, 0x7FFF, 0x7FFF})},
  };
  for (const auto& c : cases) EXPECT_FALSE(Region::unflatten(c.bytes.data(), c.bytes.size(), ByteOrder::kBig)) << c.what;
  EXPECT_FALSE(Region::unflatten(nullptr, 10));
}

}  // namespace
}  // namespace gfx
