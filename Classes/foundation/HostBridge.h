#pragma once
// The bridge to the host activity that stands in front of the publisher channel's login and
// payment, the share service, the web view and the device location. The host installs its
// activity at start-up; with none installed every bridge call does nothing.
#include <atomic>
#include <cstddef>
#include <string>

class HostActivity {
public:
    virtual ~HostActivity() = default;
    virtual void SetServerID(const std::string& a, const std::string& b, int n) = 0;
    virtual void SendShareMessage(const std::string& a, const std::string& b, const std::string& c,
                                  const std::string& d, const std::string& e, int n) = 0;
    virtual void DoLogin() = 0;
    virtual int GetLoginResultCode() = 0;  // 0 while waiting, 1 success, other codes failure
    virtual std::string GetPlayerUserID() = 0;
    virtual void DoPayAction(const std::string& a, const std::string& b, const std::string& c, int n) = 0;
    virtual void SetGamePlayerInfo(const std::string& a, const std::string& b, const std::string& c,
                                   const std::string& d, const std::string& e) = 0;
    virtual void SubmitGamePlayerData() = 0;
    virtual void ExitGame() = 0;
    virtual void openURL(const std::string& text) = 0;
    virtual void JumpOpenURL(const std::string& url) = 0;
    virtual void removeWebView() = 0;
    virtual void StartPlayerLocationInfo() = 0;
    virtual void GetPlayerLocationInfo() = 0;
};

void SetHostActivity(HostActivity* activity);  // not owned; null removes it
HostActivity* GetHostActivity();

// The outcome of the channel payment, one at a time. Only the host side writes it, from any thread:
// the receipt and the success flag first, then the completion flag with release. The pay check
// reads the completion flag with acquire before the other two and clears the flags, completion
// last with release, so the host may write the next outcome once it reads completion 0 (acquire).
constexpr size_t kReceiptBytes = 8192;  // the receipt text and its terminating NUL
extern std::atomic<unsigned char> isBuyComplate;
extern std::atomic<unsigned char> isBuySuccessful;
extern char strRecipt[kReceiptBytes];

// The host side's report of a payment's end. The receipt is cut to kReceiptBytes - 1 bytes. False,
// with nothing written, while the previous outcome is still unread: the caller reports again later.
// Reports from several threads are taken one at a time.
bool ReportPayOutcome(bool success, const std::string& receipt);

// The pay check's side: true with the outcome once a payment has ended; it stays until cleared.
struct PayOutcome {
    bool success = false;
    std::string receipt;
};
bool PeekPayOutcome(PayOutcome& out);
void ClearPayOutcome();

// --- bridge calls, one per activity method ---
void WXSetServerID(const char* a, const char* b, int n);
void WXDoShareAction(const char* a, const char* b, const char* c, const char* d, const char* e, int n);
void PelqPlayerLogin();
void GetPelqLoginResult();   // into nLoginResultCode
void GetPelqLoginOpenID();   // strOpenID = "Pelq_" + the channel id, at most 127 bytes
void DoPelqPayRequest(const char* a, const char* b, const char* c, int n);
void SetPelqPlayerInfo(const char* a, const char* b, const char* c, const char* d, const char* e);
void SubmitPelqGamePlayerData();
void ExitToGame();
void AndroidOpenURL(const char* url, int x, int y, int w, int h);  // one text "url,x,y,w,h"
void JumpAndroidOpenURL(const char* url);
void AndroidCloseWebKit();
void StartAndroidGetPlayerLocation();
void AndroidGetPlayerLocation();

// --- what the screens call ---
void PlayerLogin();
int GetLoginResult();
void GetPlayerLoginOpenID();
void BuyProductRequest(char* productCode, char* orderId, int amount, char* openId, void* context);
void SetGamePlayerInfo(const char* id, const char* name, const char* level, const char* serverId,
                       const char* serverName);
void SubmitPlayerGameData();
void SetPlayerServerID(int serverId, const char* openId, const char* playerId);
void doWXShareAction(const char* a, const char* b, const char* c, const char* d, const char* e, int n);
void ShowAndroidWebView(char* url, int x, int y, int w, int h);
void RemoveNotice();
void GetPlayerLotation();
void ExitMyGame();
int PlayerLogout();

// Hooks with no effect in this edition.
int GetPayResult();
void ShowAppBBS();
void ShowNotice();
void BuyShopItem(char*);
void ShowEmailClientServiceDialog();
void SendMailToClientService();
void JumpOpenWebView(const char*);
void InitZorbiq();
void UnloadZorbiqPlugin();
void ZorbiqUserLogin(char*, char*);
void StartPlayerLocation();
void GetAndroidTVEvent();
void DoActionTolvekPlayerLogin();
void DoPlayerLogin();
void CheckUpdateGameClient();
int GetPayCompleteResult();
int GetPaySucessfulResult();
void ClearPlayerPayResult();
void ShowGameUserCenter();
void GameSwitchUserAccount();
void GameSahreContext(const char*, const char*, const char*, const char*);
void doAntiAddictionQuery();
void sdkInit();
