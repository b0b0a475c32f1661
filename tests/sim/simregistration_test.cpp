// The registries' view in the simulator: the registrar check, RDAP and WHOIS agree on every
// name, and some registered names are on their way out.
#include "simregistration.h"
#include "simserver.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// Sends one CRLF-ended query to the WHOIS port and reads until the server closes or a second
// passes with no data; the last readAll() collects what arrived with the close.
std::string whois(const SimServer &sim, const QString &name)
{
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, quint16(sim.whoisPort()));
    EXPECT_TRUE(socket.waitForConnected(1000));
    socket.write(name.toUtf8() + "\r\n");
    QByteArray text;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(1000))
        text += socket.readAll();
    text += socket.readAll();
    return text.toStdString();
}

// For 120 stems it checks .com through the registrar page and RDAP, and .cn through the registrar
// page and WHOIS.
TEST(SimRegistration, RegistrarRdapAndWhoisAgree)
{
    SimConfig config;
    config.today = QDate(2011, 8, 20);
    SimServer sim(config);
    ASSERT_TRUE(sim.start(0));
    httplib::Client client(sim.bindAddress(), sim.port());

    const auto bootstrap = client.Get("/rdap/dns.json");
    ASSERT_TRUE(bootstrap);
    const QJsonArray services = QJsonDocument::fromJson(QByteArray::fromStdString(bootstrap->body))
                                    .object()
                                    .value(u"services"_s)
                                    .toArray();
    EXPECT_GE(services.size(), 4);

    // Tally of registered .com names per SimRegistration stage, indexed by the stage's integer
    // value.
    int stages[3] = {};
    for (int i = 0; i < 120; ++i) {
        const QString stem = u"agree"_s + QString::number(i);
        const std::string com = stem.toStdString() + ".com";
        SCOPED_TRACE(com);
        const auto check = client.Get("/cgi-bin/check.cgi?area_domain=" + com);
        const auto rdap = client.Get("/com/v1/domain/" + com);
        ASSERT_TRUE(check && rdap);
        const bool registered = check->body.find("211 : Domain exists") != std::string::npos;
        // A registered .com must get 200 from RDAP and a free one 404.
        EXPECT_EQ(rdap->status, registered ? 200 : 404);
        if (registered) {
            const QJsonObject object
                = QJsonDocument::fromJson(QByteArray::fromStdString(rdap->body)).object();
            const QStringList status = object.value(u"status"_s).toVariant().toStringList();
            const SimRegistration r
                = SimRegistration::of(2011, QString::fromStdString(com), config.today);
            ++stages[int(r.stage)];
            // "redemption period" appears only in the Redemption stage, while "pending delete"
            // appears in every stage but Active.
            EXPECT_EQ(status.contains(u"redemption period"_s),
                      r.stage == SimRegistration::Stage::Redemption);
            EXPECT_EQ(status.contains(u"pending delete"_s),
                      r.stage != SimRegistration::Stage::Active);
        }

        const QString cn = stem + u".cn"_s;
        const auto cnCheck = client.Get("/cgi-bin/check.cgi?area_domain=" + cn.toStdString());
        ASSERT_TRUE(cnCheck);
        const std::string text = whois(sim, cn);
        // A registered .cn must show its "Domain Name:" line; a free one gets exactly the no-match
        // line.
        if (cnCheck->body.find("211 : Domain exists") != std::string::npos)
            EXPECT_NE(text.find("Domain Name: " + cn.toStdString() + "\r\n"), std::string::npos);
        else
            EXPECT_EQ(text, "no matching record.\r\n");
    }
    // At least one name must still be active and at least one must be on its way out.
    EXPECT_GT(stages[int(SimRegistration::Stage::Active)], 0);
    EXPECT_GT(stages[int(SimRegistration::Stage::Redemption)]
                  + stages[int(SimRegistration::Stage::PendingDelete)],
              0);
}

} // namespace
