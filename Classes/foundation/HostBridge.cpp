/*
 * Passes the game's calls on to the installed host activity and hands payment outcomes from the
 * host to the game. Screen-facing functions forward to bridge functions, which check for an
 * activity and turn null texts into empty ones before calling it. A payment outcome travels
 * separately through one shared slot: the host reports it, the game peeks at it and then clears
 * it, which frees the slot for the next.
 */
#include "foundation/HostBridge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/GlobalData.h"

namespace {
// A plain pointer without locking or ownership. The host must remove it with null before
// destroying the activity.
HostActivity* g_activity = nullptr;

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

void SetHostActivity(HostActivity* activity) { g_activity = activity; }
HostActivity* GetHostActivity() { return g_activity; }

std::atomic<unsigned char> isBuyComplate{0};
std::atomic<unsigned char> isBuySuccessful{0};
char strRecipt[kReceiptBytes] = {};

bool ReportPayOutcome(bool success, const std::string& receipt) {
    // Without the lock, two reporting threads could both see an empty slot and write into the
    // receipt together.
    static std::mutex writers;
    std::lock_guard<std::mutex> one(writers);
    // Acquire pairs with the release in ClearPayOutcome, so the reader is done with the buffer
    // before it is overwritten.
    if (isBuyComplate.load(std::memory_order_acquire) != 0) return false;
    // Leaves room for the NUL: a receipt of 10000 bytes is cut to 8191, and the NUL goes to index
    // 8191.
    const size_t n = std::min(receipt.size(), kReceiptBytes - 1);
    std::memcpy(strRecipt, receipt.data(), n);
    strRecipt[n] = '\0';
    isBuySuccessful.store(success ? 1 : 0, std::memory_order_relaxed);
    // Must come last. A reader that sees 1 is then sure to see the receipt and the success flag
    // written above, which is why that flag can be relaxed.
    isBuyComplate.store(1, std::memory_order_release);
    return true;
}

bool PeekPayOutcome(PayOutcome& out) {
    if (isBuyComplate.load(std::memory_order_acquire) == 0) return false;
    out.success = isBuySuccessful.load(std::memory_order_relaxed) == 1;
    // The receipt ends at its first NUL, so one with a NUL inside comes back shorter.
    out.receipt.assign(strRecipt, strnlen(strRecipt, kReceiptBytes));
    return true;
}

// Call it after the outcome has been copied out, since the host may refill the buffer at once.
// Completion goes last; otherwise the reset of the success flag could wipe that of a new outcome.
void ClearPayOutcome() {
    isBuySuccessful.store(0, std::memory_order_relaxed);
    isBuyComplate.store(0, std::memory_order_release);
}

void WXSetServerID(const char* a, const char* b, int n) {
    if (g_activity) g_activity->SetServerID(text(a), text(b), n);
}

void WXDoShareAction(const char* a, const char* b, const char* c, const char* d, const char* e, int n) {
    if (g_activity) g_activity->SendShareMessage(text(a), text(b), text(c), text(d), text(e), n);
}

void PelqPlayerLogin() {
    if (g_activity) g_activity->DoLogin();
}

void GetPelqLoginResult() {
    // Without an activity the earlier code stays, and GetLoginResult returns it again.
    if (g_activity) nLoginResultCode = g_activity->GetLoginResultCode();
}

void GetPelqLoginOpenID() {
    if (!g_activity) return;
    // The prefix takes 5 of the 127 bytes, which leaves 122 for the user id.
    strOpenID = ("Pelq_" + g_activity->GetPlayerUserID()).substr(0, 127);
}

void DoPelqPayRequest(const char* a, const char* b, const char* c, int n) {
    if (g_activity) g_activity->DoPayAction(text(a), text(b), text(c), n);
}

void SetPelqPlayerInfo(const char* a, const char* b, const char* c, const char* d, const char* e) {
    if (g_activity) g_activity->SetGamePlayerInfo(text(a), text(b), text(c), text(d), text(e));
}

void SubmitPelqGamePlayerData() {
    if (g_activity) g_activity->SubmitGamePlayerData();
}

void ExitToGame() {
    if (g_activity) g_activity->ExitGame();
}

void AndroidOpenURL(const char* url, int x, int y, int w, int h) {
    if (!g_activity) return;
    char buf[1024];
    // For example "page,0,10,300,200". At most 1023 bytes fit, so the url must leave room for the
    // four numbers.
    std::snprintf(buf, sizeof buf, "%s,%d,%d,%d,%d", url ? url : "", x, y, w, h);
    g_activity->openURL(buf);
}

void JumpAndroidOpenURL(const char* url) {
    if (!g_activity) return;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s", url ? url : "");
    g_activity->JumpOpenURL(buf);
}

void AndroidCloseWebKit() {
    if (g_activity) g_activity->removeWebView();
}

void StartAndroidGetPlayerLocation() {
    if (g_activity) g_activity->StartPlayerLocationInfo();
}

void AndroidGetPlayerLocation() {
    if (g_activity) g_activity->GetPlayerLocationInfo();
}

void PlayerLogin() { PelqPlayerLogin(); }

int GetLoginResult() {
    GetPelqLoginResult();
    return nLoginResultCode;
}

void GetPlayerLoginOpenID() { GetPelqLoginOpenID(); }

// The product code fills the first two texts of the request, and the last two parameters are not
// used.
void BuyProductRequest(char* productCode, char* orderId, int amount, char*, void*) {
    DoPelqPayRequest(productCode, productCode, orderId, amount);
}

void SetGamePlayerInfo(const char* a, const char* b, const char* c, const char* d, const char* e) {
    SetPelqPlayerInfo(a, b, c, d, e);
}

void SubmitPlayerGameData() { SubmitPelqGamePlayerData(); }
// The order changes on the way: the server id comes first here and last in the bridge call.
void SetPlayerServerID(int serverId, const char* openId, const char* playerId) {
    WXSetServerID(openId, playerId, serverId);
}
void doWXShareAction(const char* a, const char* b, const char* c, const char* d, const char* e, int n) {
    WXDoShareAction(a, b, c, d, e, n);
}
void ShowAndroidWebView(char* url, int x, int y, int w, int h) { AndroidOpenURL(url, x, y, w, h); }
void RemoveNotice() { AndroidCloseWebKit(); }
void GetPlayerLotation() { AndroidGetPlayerLocation(); }
void ExitMyGame() { ExitToGame(); }
int PlayerLogout() { return 0; }

// Always 0, whatever the payment did; the outcome is read with PeekPayOutcome.
int GetPayResult() { return 0; }
void ShowAppBBS() {}
void ShowNotice() {}
void BuyShopItem(char*) {}
void ShowEmailClientServiceDialog() {}
void SendMailToClientService() {}
void JumpOpenWebView(const char*) {}
void InitZorbiq() {}
void UnloadZorbiqPlugin() {}
void ZorbiqUserLogin(char*, char*) {}
void StartPlayerLocation() {}
void GetAndroidTVEvent() {}
void DoActionTolvekPlayerLogin() {}
void DoPlayerLogin() {}
void CheckUpdateGameClient() {}
int GetPayCompleteResult() { return 0; }
int GetPaySucessfulResult() { return 0; }
void ClearPlayerPayResult() {}
void ShowGameUserCenter() {}
void GameSwitchUserAccount() {}
void GameSahreContext(const char*, const char*, const char*, const char*) {}
void doAntiAddictionQuery() {}
void sdkInit() {}
