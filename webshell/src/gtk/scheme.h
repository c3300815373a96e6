// The application's scheme: serving the embedded assets to the web views,
// and answering command calls, whichever thread replies.
#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "../ipc_protocol.h"
#include "app/embedded_assets.h"
#include "webshell/invoke.h"

namespace webshell {

// Finishes a scheme request with a status, a content type and a body.
void finish_request(WebKitURISchemeRequest* request, IpcResponse response);

// Serves the asset for a path, with the page server's fallbacks.
void serve_asset(WebKitURISchemeRequest* request, const app::EmbeddedAssetProvider* provider,
                 const std::string& path);

// A reply sink that answers the scheme request on the main thread.
std::shared_ptr<ReplySink> scheme_reply_sink(WebKitURISchemeRequest* request);

}  // namespace webshell
