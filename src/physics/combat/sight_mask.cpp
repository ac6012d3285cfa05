/*
 * Holds the process-wide list of sights behind one mutex, and an atomic count of viewers that lets
 * sights ask, without locking, whether anyone is drawing. The list stores bare pointers, so a
 * sight must unregister before it is destroyed.
 */
#include "physics/combat/sight_mask.h"

#include <algorithm>
#include <atomic>

namespace HlvnEffects {

namespace {

// A function-local static is built on first use, so registration works even during static
// initialization.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::vector<ISightMask*>& Registry() {
    static std::vector<ISightMask*> sights;
    return sights;
}

std::atomic<int>& Viewers() {
    static std::atomic<int> viewers{0};
    return viewers;
}

}  // namespace

void SightMaskRenderer::RegisterSight(ISightMask* mask) {
    if (mask == nullptr) return;
    const std::lock_guard<std::mutex> hold(RegistryLock());
    auto& sights = Registry();
    if (std::find(sights.begin(), sights.end(), mask) == sights.end()) sights.push_back(mask);
}

void SightMaskRenderer::UnregisterSight(ISightMask* mask) {
    const std::lock_guard<std::mutex> hold(RegistryLock());
    auto& sights = Registry();
    sights.erase(std::remove(sights.begin(), sights.end(), mask), sights.end());
}

// The mutex is not recursive, so visit must not register, unregister or count sights.
void SightMaskRenderer::ForEachSight(const std::function<void(ISightMask&)>& visit) {
    const std::lock_guard<std::mutex> hold(RegistryLock());
    for (ISightMask* mask : Registry()) visit(*mask);
}

std::size_t SightMaskRenderer::sightCount() {
    const std::lock_guard<std::mutex> hold(RegistryLock());
    return Registry().size();
}

bool SightMaskRenderer::viewed() {
    return Viewers().load(std::memory_order_relaxed) > 0;
}

SightMaskViewer::SightMaskViewer() {
    // Relaxed order is enough because the count publishes no other data.
    Viewers().fetch_add(1, std::memory_order_relaxed);
}

SightMaskViewer::~SightMaskViewer() {
    Viewers().fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace HlvnEffects
