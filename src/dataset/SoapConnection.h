#pragma once

#include "dataset/RemoteServer.h"
#include "soap/SoapChannel.h"

namespace dataset {

// The dataset connection over SOAP: the providers of the dataset service reached through a SOAP
// channel of its own (address, proxy and response inflation are set on channel() by its owner).
// Each call blocks until the server answers. Failures of the channel or the server arrive as
// soap::SoapError; an answer that is not a well-formed data packet, or whose parameters do not
// agree with those sent, raises DataSetError naming the provider.
//
// Reading records may be sent again by the transport; executing a provider is what changes the
// server's data (a lot deletion), so execute() goes at most once, and a SoapError after it went out
// whole without an answer says that the outcome is unknown.
class SoapConnection : public RemoteServer {
public:
    soap::SoapChannel& channel() { return m_channel; }

    ProviderRecords getRecords(const QString& providerName, Params& params) override;
    void execute(const QString& providerName, Params& params) override;

private:
    soap::SoapMessage call(const char16_t* operation, soap::CallEffect effect, const QString& providerName,
        const Params& params);

    soap::SoapChannel m_channel;
};

} // namespace dataset
