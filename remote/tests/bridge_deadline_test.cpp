// The bridge client against a service that drips its answers a byte at a time (a
// fake server on loopback). The client's clock runs ten times faster than real time,
// so its four-second time-outs last 400 ms.
#include "remote/bridgeclient.h"
#include "translation/translations.h"

#include "fakeservice.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace arvel;
using namespace arvel::testing;
using namespace std::chrono;

namespace {

// One byte every 10 ms of real time (a tenth of a second of the client's clock): every
// byte comes well inside a read's time-out, so only a deadline for the whole exchange
// ends it.
void drip(int fd, const std::atomic<bool>& stop, char c, int count)
{
    for (int i = 0; i < count && !stop; ++i) {
        sendText(fd, std::string(1, c));
        std::this_thread::sleep_for(milliseconds(10));
    }
}

} // namespace

TEST(BridgeDeadline, ADrippingServiceCannotHoldTheHandshake)
{
    struct Case {
        const char* what;
        bool module;  // a module connection (device type first) or a service request
        std::function<void(int, const std::atomic<bool>&)> serve;
    } cases[] = {
        {"challenge dripped", true, [](int fd, const std::atomic<bool>& stop) {
             readN(fd, 19 + 16);
             drip(fd, stop, 'x', 1000);
         }},
        {"answer line without end", true, [](int fd, const std::atomic<bool>& stop) {
             readN(fd, 19 + 16);
             sendText(fd, std::string(8, '\x01'));
             readN(fd, 16);
             drip(fd, stop, 'O', 1000);
         }},
        {"request answer dripped", false, [](int fd, const std::atomic<bool>& stop) {
             readN(fd, 16);
             sendText(fd, std::string(8, '\x01'));
             readN(fd, 16);
             sendText(fd, "OK\r\n");
             drip(fd, stop, 'O', 1000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeService service(c.serve);
        SystemClock fast(10.0);
        TCPBridgeClient client(fast);
        const auto start = steady_clock::now();
        if (c.module) {
            EXPECT_EQ(client.bridgeConnect("127.0.0.1", service.port(), bridgeId("ARVSIM0000000001"),
                                           bridgeDeviceType(0)),
                      BRIDGE_FAILED);
            EXPECT_EQ(client.lastError(), tr("net.noanswer"));
            client.bridgeDisconnect();
        } else {
            BridgeSettings s;
            s.host = "127.0.0.1";
            s.servicePort = service.port();
            s.serviceId = "SERVICEID0000001";
            EXPECT_EQ(client.bridgeRequest(s, "CHECK_DEVICE", "ARVSIM0000000001", 0), "ERROR");
        }
        // The handshake's two reads of 4 s (0.4 s here) as a total, plus the request's
        // own: far from the ten seconds the dripping would last.
        EXPECT_LT(steady_clock::now() - start, milliseconds(4000));
    }
}

TEST(BridgeDeadline, TheLinkAfterTheHandshakeHasNoDeadline)
{
    FakeService service([](int fd, const std::atomic<bool>& stop) {
        readN(fd, 19 + 16);
        sendText(fd, std::string(8, '\x01'));
        readN(fd, 16);
        sendText(fd, "OK\r\n");
        drip(fd, stop, 'b', 120);  // longer than the handshake's deadline
    });
    SystemClock fast(10.0);
    TCPBridgeClient client(fast);
    ASSERT_EQ(client.bridgeConnect("127.0.0.1", service.port(), bridgeId("ARVSIM0000000001"), bridgeDeviceType(0)),
              BRIDGE_OK);
    // The session's bytes are read byte by byte under the read time-out alone, long after
    // the handshake's deadline has passed.
    int got = 0, last = 0;
    while ((last = client.socket().getByte(4000)) == 'b')
        ++got;
    EXPECT_EQ(got, 120) << last << " " << client.socket().error();
    client.bridgeDisconnect();
}
