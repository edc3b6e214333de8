#pragma once
// A real HTTP server on 127.0.0.1 (or another loopback address) for one
// test, scripted by the test: it records every request and answers through
// the handlers the test sets. A handler may hold its answer back on the gate
// until the test opens it.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Raised once, waited for by anyone; the wait gives up after a generous
// bound so a broken build fails instead of hanging.
class Signal {
 public:
  void raise() {
    {
      const std::lock_guard lock(m_);
      up_ = true;
    }
    cv_.notify_all();
  }
  bool wait(std::chrono::seconds bound = std::chrono::seconds(20)) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return up_; });
  }
  bool raised() {
    const std::lock_guard lock(m_);
    return up_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool up_ = false;
};

struct SeenRequest {
  std::string method, target, body;
  httplib::Headers headers;
  bool has(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class LoopbackServer {
 public:
  // n counts the requests of that method so far, from 0.
  using Handler = std::function<void(int n, const httplib::Request&, httplib::Response&)>;

  explicit LoopbackServer(std::string host = "127.0.0.1") : host_(std::move(host)) {
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request& q, httplib::Response& r) { dispatch(q, r); });
    server_.Post(".*", [this](const httplib::Request& q, httplib::Response& r) { dispatch(q, r); });
    port_ = server_.bind_to_any_port(host_);
    if (port_ < 0) throw std::runtime_error("cannot listen on " + host_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    gate.raise();
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url() const { return "http://" + host_ + ":" + std::to_string(port_); }
  int port() const { return port_; }
  void on_get(Handler h) { set(get_, std::move(h)); }
  void on_post(Handler h) { set(post_, std::move(h)); }
  std::vector<SeenRequest> seen() {
    const std::lock_guard lock(m_);
    return seen_;
  }
  int count(const std::string& method) {
    int n = 0;
    for (const auto& s : seen())
      if (s.method == method) ++n;
    return n;
  }

  Signal gate;     // handlers that hold back wait on it
  Signal arrived;  // raised by hold() when a held request has come in

  // In a handler: say the request is here, then wait for the gate.
  void hold() {
    arrived.raise();
    gate.wait(std::chrono::seconds(60));
  }

 private:
  void set(Handler& slot, Handler h) {
    const std::lock_guard lock(m_);
    slot = std::move(h);
  }
  void dispatch(const httplib::Request& q, httplib::Response& r) {
    Handler h;
    int n = 0;
    {
      const std::lock_guard lock(m_);
      for (const auto& s : seen_)
        if (s.method == q.method) ++n;
      seen_.push_back({q.method, q.target, q.body, q.headers});
      h = q.method == "GET" ? get_ : post_;
    }
    if (h)
      h(n, q, r);
    else
      r.status = 404;
  }

  httplib::Server server_;
  std::string host_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::vector<SeenRequest> seen_;
  Handler get_, post_;
};

// An answer of status with a JSON body.
inline LoopbackServer::Handler answer(int status, std::string body) {
  return [status, body](int, const httplib::Request&, httplib::Response& r) {
    r.status = status;
    r.set_content(body, "application/json");
  };
}
