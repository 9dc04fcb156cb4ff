#include "workers.h"

#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumora::engine {

int hilos_disponibles() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

Trabajadores::Trabajadores(int total) {
    for (int i = 1; i < total; ++i) {
        try {
            helpers_.emplace_back([this] { bucle(); });
        } catch (const std::system_error&) {
            break;  // work with the threads we have
        }
    }
}

Trabajadores::~Trabajadores() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void Trabajadores::trabajar() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        try {
            (*tarea_)(i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            next_.store(count_);  // no point starting the rest
        }
    }
}

void Trabajadores::bucle() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || job_ != seen; });
            if (stopping_) return;
            seen = job_;
        }
        trabajar();
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void Trabajadores::ejecutar(int count, const std::function<void(int)>& tarea) {
    {
        std::lock_guard lock(mutex_);
        tarea_ = &tarea;
        count_ = count;
        next_.store(0);
        busy_ = static_cast<int>(helpers_.size());
        error_ = nullptr;
        ++job_;
    }
    wake_.notify_all();
    trabajar();
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return busy_ == 0; });
        error = error_;
        tarea_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace lumora::engine
