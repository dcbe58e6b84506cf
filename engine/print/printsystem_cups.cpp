// CUPS requests: the queue list and the default, a queue's state, its driver
// description, and a PDF job with its options; each on a fresh short-lived connection.
#include "print/printsystem_cups.h"

#include "platform/gbk.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace print {
namespace {

// Never ask anybody for a password: a server that wants one simply refuses.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Gives up a wait once the answer time is over.
int stopWaiting(http_t*, void*) { return 0; }

// Lets an Ipp own a request or response and free it with ippDelete when it leaves scope, on every
// early return below as well.
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// Holds one CUPS connection for a single call. The constructor connects at once. A failure leaves
// http() null and puts a readable reason in error(), so each caller checks http() before sending
// any request.
class Connection {
public:
    explicit Connection(const std::string& server)
    {
        cupsSetPasswordCB2(noPassword, nullptr);
        // An empty server falls back to cupsServer(). The port starts as ippPort() and is used
        // when the text carries none.
        std::string host = server.empty() ? cupsServer() : server;
        int port = ippPort();
        // "host:port", but not a domain socket path or a bracketed IPv6 address's colons.
        std::size_t colon = host.rfind(':');
        // Only digits after the last colon count as a port. "server:8631" splits into "server" and
        // 8631, and "[::1]:631" into "[::1]" and 631. "[::1]" keeps its colons because a ']'
        // follows the last one, and a path starting with '/' is left whole.
        if (!host.empty() && host[0] != '/' && colon != std::string::npos && host.find(']', colon) == std::string::npos
            && colon + 1 < host.size() && host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
            port = std::atoi(host.c_str() + colon + 1);
            host.resize(colon);
        }
        // Opens a blocking connection over any address family, with the client's configured
        // encryption and at most kConnectMilliseconds to connect.
        http_ = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             CupsPrintSystem::kConnectMilliseconds, nullptr);
        // The answer timeout is set only on a live connection. Without one, the reason names the
        // host and port that were actually tried.
        if (http_)
            httpSetTimeout(http_, CupsPrintSystem::kAnswerSeconds, stopWaiting, nullptr);
        else
            error_ = describeFailure(host, port);
    }
    // Closes only a connection that was opened, so a failed constructor leaves nothing to release.
    ~Connection()
    {
        if (http_)
            httpClose(http_);
    }
    // Copying is deleted because two copies would close the same http_t twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* http() const { return http_; }

    // Host "server" with port 631 gives "the print server server:631 cannot be reached". A host
    // starting with '/' is a socket path and is shown without a port.
    static std::string describeFailure(const std::string& host, int port)
    {
        std::string text = "the print server ";
        text += host;
        if (!host.empty() && host[0] != '/') {
            text += ':';
            text += std::to_string(port);
        }
        text += " cannot be reached";
        return text;
    }
    const std::string& error() const { return error_; }

private:
    http_t* http_ = nullptr;
    std::string error_;
};

// Prefers libcups's message for the last request. When that message is null or empty, it falls
// back to the generic text of the status code.
std::string lastError()
{
    const char* text = cupsLastErrorString();
    return text && *text ? text : ippErrorString(cupsLastError());
}

// Only the first value counts. A missing attribute, or one without a string value, gives an empty
// string.
std::string attrText(ipp_attribute_t* attr)
{
    const char* text = attr ? ippGetString(attr, 0, nullptr) : nullptr;
    return text ? text : "";
}

// The device address without user name and password.
std::string withoutCredentials(std::string uri)
{
    // A text without "://" is returned unchanged.
    std::size_t scheme = uri.find("://");
    if (scheme == std::string::npos)
        return uri;
    std::size_t hostStart = scheme + 3;
    std::size_t at = uri.find('@', hostStart);
    std::size_t slash = uri.find('/', hostStart);
    if (at != std::string::npos && (slash == std::string::npos || at < slash))
        uri.erase(hostStart, at + 1 - hostStart);
    return uri;
}

// The queue list and the single-queue query ask for this same list, so statusFrom sees the same
// fields either way.
constexpr const char* kStatusAttributes[] = {
    "printer-name",       "printer-state",           "printer-state-reasons", "printer-is-accepting-jobs",
    "queued-job-count",   "printer-make-and-model",  "device-uri",            "printer-location",
    "printer-info",
};

// The state attributes of one printer: from `first` up to the next group separator.
QueueStatus statusFrom(ipp_t* ipp, ipp_attribute_t* first, std::string* name)
{
    QueueStatus status;
    // ippNextAttribute moves the response's own cursor, so a caller walking the same response
    // resumes where this loop stopped. The loop ends at an unnamed attribute (the separator
    // between printers) or at the end.
    for (ipp_attribute_t* attr = first; attr && ippGetName(attr); attr = ippNextAttribute(ipp)) {
        std::string_view key = ippGetName(attr);
        // The name is written only when the caller passes somewhere to put it; queryStatus passes
        // null.
        if (key == "printer-name" && name)
            *name = attrText(attr);
        else if (key == "printer-state") {
            int state = ippGetInteger(attr, 0);
            // Any state other than stopped or processing, unknown values included, counts as idle.
            status.state = state == IPP_PSTATE_STOPPED      ? QueueState::Stopped
                           : state == IPP_PSTATE_PROCESSING ? QueueState::Processing
                                                            : QueueState::Idle;
        } else if (key == "printer-state-reasons") {
            // At most 64 reasons are taken, and the "none" keyword is dropped, so a healthy queue
            // has an empty list.
            for (int i = 0; i < ippGetCount(attr) && i < 64; ++i)
                if (const char* reason = ippGetString(attr, i, nullptr); reason && std::strcmp(reason, "none") != 0)
                    status.reasons.emplace_back(reason);
        } else if (key == "printer-is-accepting-jobs")
            status.acceptingJobs = ippGetBoolean(attr, 0) != 0;
        else if (key == "queued-job-count")
            status.waitingJobs = std::max(0, ippGetInteger(attr, 0));
        else if (key == "printer-make-and-model")
            status.model = platform::utf8ToGbk(attrText(attr));
        else if (key == "device-uri")
            status.device = platform::utf8ToGbk(withoutCredentials(attrText(attr)));
        else if (key == "printer-location")
            status.location = platform::utf8ToGbk(attrText(attr));
        else if (key == "printer-info")
            status.comment = platform::utf8ToGbk(attrText(attr));
    }
    return status;
}

// The URI's host is always "localhost" at the default IPP port; the queue is named only by the
// "/printers/<id>" path. HTTP_URI_CODING_ALL escapes any characters of the id that a URI cannot
// hold. The returned Ipp owns the request.
Ipp printerRequest(ipp_op_t op, std::string_view queueId)
{
    ipp_t* request = ippNewRequest(op);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     std::string(queueId).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    return Ipp(request);
}

// Get-Printer-Attributes for the state; the IPP status tells a missing queue.
std::optional<QueueStatus> queryStatus(const Connection& connection, std::string_view queueId, ipp_status_t& ippStatus)
{
    Ipp request = printerRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queueId);
    ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kStatusAttributes)), nullptr, kStatusAttributes);
    // cupsDoRequest takes over the request and frees it, hence release(). The response, if there
    // is one, is owned here.
    Ipp response(cupsDoRequest(connection.http(), request.release(), "/"));
    // The status is passed out before any early return, so the caller can tell
    // IPP_STATUS_ERROR_NOT_FOUND (no such queue) from other failures.
    ippStatus = cupsLastError();
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors even when a response came back.
    if (!response || ippStatus > IPP_STATUS_OK_CONFLICTING)
        return std::nullopt;
    ipp_attribute_t* first = ippFirstAttribute(response.get());
    // Skips the operation attributes at the head of the response so that statusFrom starts in the
    // printer group. With no printer group, first is null and a default status results.
    while (first && ippGetGroupTag(first) != IPP_TAG_PRINTER)
        first = ippNextAttribute(response.get());
    return statusFrom(response.get(), first, nullptr);
}

// Width and height are tenths of a millimetre, written with one decimal: 2105 and 2970 give
// "Custom.210.5x297.0mm".
std::string customMedia(int width, int height)
{
    char text[64];
    std::snprintf(text, sizeof text, "Custom.%d.%dx%d.%dmm", width / 10, width % 10, height / 10, height % 10);
    return text;
}

// Adds options in the order below and returns the list's new length. The caller frees the list
// with cupsFreeOptions.
int addOptions(const JobOptions& options, cups_option_t** list)
{
    int count = 0;
    // A custom size with both sides positive wins over a named paper. With neither, no media
    // option is sent.
    if (options.customWidth > 0 && options.customHeight > 0)
        count = cupsAddOption("media", customMedia(options.customWidth, options.customHeight).c_str(), count, list);
    else if (!options.media.empty())
        count = cupsAddOption("media", options.media.c_str(), count, list);
    if (!options.slot.empty())
        count = cupsAddOption("InputSlot", options.slot.c_str(), count, list);
    // copies is sent only when it is above 1.
    if (options.copies > 1)
        count = cupsAddIntegerOption("copies", options.copies, count, list);
    // Colour mode and sides are always sent, whatever the options hold.
    count = cupsAddOption("print-color-mode", options.color ? "color" : "monochrome", count, list);
    const char* sides = options.duplex == DuplexMode::LongEdge    ? "two-sided-long-edge"
                        : options.duplex == DuplexMode::ShortEdge ? "two-sided-short-edge"
                                                                  : "one-sided";
    count = cupsAddOption("sides", sides, count, list);
    // The document's pages already lie as they are to be printed (a landscape
    // page is a wide page), so no orientation is asked for: the server would
    // turn such a page a second time.
    return count;
}

// The queue's driver description into a temporary file (path). libcups marks
// this deprecated along with the PPD reader (see printsystem_ppd.cpp).
http_status_t fetchDriverDescription(const Connection& connection, const std::string& queue, char* path,
                                     std::size_t size)
{
    // A zero modification time, together with the empty path buffer the caller passes, makes
    // libcups download the description into a new temporary file and write that file's name into
    // path.
    time_t modified = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return cupsGetPPD3(connection.http(), queue.c_str(), &modified, path, size);
#pragma GCC diagnostic pop
}

} // namespace

CupsPrintSystem::CupsPrintSystem(std::string server) : server_(std::move(server)) {}

// Sends CUPS-Get-Printers on its own connection and turns each printer group into a queue entry.
// It then asks the same connection for the default queue.
QueueList CupsPrintSystem::queues()
{
    QueueList list;
    Connection connection(server_);
    if (!connection.http()) {
        list.error = connection.error();
        return list;
    }
    // The request is handed to cupsDoRequest, which frees it.
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kStatusAttributes)), nullptr, kStatusAttributes);
    Ipp response(cupsDoRequest(connection.http(), request, "/"));
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        // A server without printers answers "not found".
        if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
            list.error = lastError();
        return list;
    }
    // Printers come as groups of attributes separated by an unnamed one.
    for (ipp_attribute_t* attr = ippFirstAttribute(response.get()); attr; attr = ippNextAttribute(response.get())) {
        // Skips attributes outside the printer group and the unnamed separators. statusFrom then
        // takes the rest of this printer's attributes.
        if (ippGetGroupTag(attr) != IPP_TAG_PRINTER || !ippGetName(attr))
            continue;
        std::string id;
        QueueStatus status = statusFrom(response.get(), attr, &id);
        // A printer without a name is dropped. The id is kept as received and is also converted to
        // GBK for the entry's second field.
        if (!id.empty())
            list.queues.push_back({id, platform::utf8ToGbk(id), std::move(status)});
        // statusFrom stopped on the separator after this printer or at the end.
    }
    // cupsGetDefault2 can give null when there is no default; defaultId is then left as the list
    // started.
    if (const char* name = cupsGetDefault2(connection.http()))
        list.defaultId = name;
    return list;
}

// An unreachable server and a missing queue both give nullopt; the IPP status is not passed on.
std::optional<QueueStatus> CupsPrintSystem::status(std::string_view queueId)
{
    Connection connection(server_);
    if (!connection.http())
        return std::nullopt;
    ipp_status_t ippStatus = IPP_STATUS_OK;
    return queryStatus(connection, queueId, ippStatus);
}

// Works in order: connect, query the status to tell a missing queue from an unreachable one, fetch
// the driver description, then parse it. Each failure returns at once with a problem and a
// message.
CapabilitiesResult CupsPrintSystem::capabilities(std::string_view queueId)
{
    CapabilitiesResult result;
    Connection connection(server_);
    if (!connection.http()) {
        result.problem = QueueProblem::Unreachable;
        result.error = connection.error();
        return result;
    }
    ipp_status_t ippStatus = IPP_STATUS_OK;
    if (!queryStatus(connection, queueId, ippStatus)) {
        // Only a not-found status means the queue is missing; any other failure counts as
        // unreachable.
        result.problem = ippStatus == IPP_STATUS_ERROR_NOT_FOUND ? QueueProblem::Missing : QueueProblem::Unreachable;
        result.error = lastError();
        return result;
    }
    // The path must start empty so that libcups creates a temporary file and writes its name here.
    char path[1024] = "";
    http_status_t got = fetchDriverDescription(connection, std::string(queueId), path, sizeof path);
    if (got == HTTP_STATUS_NOT_FOUND) {
        // A queue without a driver description (raw): it takes any paper.
        result.capabilities = QueueCapabilities{};
        return result;
    }
    if (got != HTTP_STATUS_OK) {
        result.problem = QueueProblem::Unreachable;
        result.error = lastError();
        return result;
    }
    std::string error;
    // The temporary file is removed right after parsing, whether or not it parsed.
    result.capabilities = readDriverDescription(path, error);
    unlink(path);
    if (!result.capabilities) {
        result.problem = QueueProblem::Unreadable;
        result.error = error;
    }
    return result;
}

// Checks the file before connecting, creates the job with its options and streams the PDF into it.
// It then returns the job id, or cancels a job that was only partly sent.
JobResult CupsPrintSystem::submit(std::string_view queueId, const std::string& pdfPath, std::string_view title,
                                  const JobOptions& options)
{
    JobResult result;
    // Opened first so that an unreadable document is reported without contacting the server.
    std::ifstream file(pdfPath, std::ios::binary);
    if (!file) {
        result.error = "the document " + pdfPath + " cannot be read";
        return result;
    }
    Connection connection(server_);
    if (!connection.http()) {
        result.error = connection.error();
        return result;
    }
    const std::string queue(queueId);
    // The title is converted from GBK to UTF-8 for the server; an empty title becomes "document".
    const std::string name = platform::gbkToUtf8(title.empty() ? std::string_view("document") : title);
    cups_option_t* list = nullptr;
    int count = addOptions(options, &list);
    int job = cupsCreateJob(connection.http(), queue.c_str(), name.c_str(), count, list);
    // Only cupsCreateJob needs the options, so they are freed right after it, before any early
    // return.
    cupsFreeOptions(count, list);
    if (job <= 0) {
        result.error = lastError();
        return result;
    }
    // The document is sent as PDF and marked as the last one (final argument 1).
    bool sent = cupsStartDocument(connection.http(), queue.c_str(), job, name.c_str(), CUPS_FORMAT_PDF, 1)
                == HTTP_STATUS_CONTINUE;
    char buffer[65536];
    // Streams in 64 KiB chunks. The final short read sets the stream's fail state but still
    // reports its byte count, so the tail is sent before the loop ends. An empty file sends
    // nothing.
    while (sent && file) {
        file.read(buffer, sizeof buffer);
        if (file.gcount() > 0)
            sent = cupsWriteRequestData(connection.http(), buffer, std::size_t(file.gcount())) == HTTP_STATUS_CONTINUE;
    }
    // Finished even after a failed write, so the request on this connection is closed before any
    // cancel.
    ipp_status_t finished = cupsFinishDocument(connection.http(), queue.c_str());
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
        result.error = lastError();
        // Cancels without purging, so no partly sent job stays queued.
        cupsCancelJob2(connection.http(), queue.c_str(), job, 0);
        return result;
    }
    result.jobId = job;
    return result;
}

bool CupsPrintSystem::cancel(std::string_view queueId, int jobId)
{
    Connection connection(server_);
    // A job id of zero or below is refused only after connecting; both cases return false.
    if (!connection.http() || jobId <= 0)
        return false;
    const std::string queue(queueId);
    // Only IPP_STATUS_OK counts as cancelled.
    return cupsCancelJob2(connection.http(), queue.c_str(), jobId, 0) == IPP_STATUS_OK;
}

} // namespace print
