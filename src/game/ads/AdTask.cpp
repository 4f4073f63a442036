/*
 * Carries each request from its start to the destruction of its coroutine frame. spawn records the
 * frame and runs it; at its end the final awaiter hands it to finished, which logs an error if
 * there was one and frees the frame.
 */
#include "game/ads/AdTask.h"

namespace CustomAssets::Scripts::MediatorsService {

// The coroutine already counts as suspended here, so its frame may be destroyed inside this call.
// Nothing in the frame may be touched afterwards.
void AdRequest::promise_type::Final::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    if (h.promise().scope) h.promise().scope->finished(h);
    else h.destroy();
}

AdRequestScope::~AdRequestScope() {
    // Requests the library never answered: their frames (and listeners) go with the scope.
    auto live = std::move(live_);
    for (void* address : live) AdRequest::Handle::from_address(address).destroy();
}

// The request is recorded before it is resumed because it can finish within resume, where finished
// destroys it; `h` must not be used after that. The operation's text is kept as a pointer, so it
// has to outlive the request.
void AdRequestScope::spawn(AdRequest request, const char* operation) {
    AdRequest::Handle h = request.release();
    h.promise().scope = this;
    live_.insert(h.address());
    operations_[h.address()] = operation;
    h.resume();
}

std::string AdRequestScope::operation_of(void* address) const {
    auto it = operations_.find(address);
    return it == operations_.end() ? "request" : it->second;
}

// Logging comes before the erasing, since operation_of looks the name up by address.
void AdRequestScope::finished(AdRequest::Handle h) {
    void* address = h.address();
    if (auto error = h.promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            log_.error("unhandled error in " + owner_ + "." + operation_of(address) + ": " + e.what());
        } catch (...) {
            log_.error("unhandled error in " + owner_ + "." + operation_of(address) + ": unknown exception");
        }
    }
    live_.erase(address);
    operations_.erase(address);
    h.destroy();
}

AdRequest answer(AdResult<bool> step, std::function<void(bool)> callback) {
    bool result = co_await step;
    if (callback) callback(result);
}

}  // namespace CustomAssets::Scripts::MediatorsService
