#pragma once
// What the units and the battle report to the room: damage and status steps, deaths and the
// battle's end. They go to the game server; tests install a recorder.
class RoomReports {
public:
    virtual ~RoomReports() = default;

    virtual void HeroAttrStep(int kind, int value1, int value2, int target, int sender, int x, int y);
    virtual void DestroyHero(int seat, int sender, int killer);
    virtual void DestroyMonster(int monsterId, int sender, int killer);
    virtual void BattleReport(int battleType, int id, int roomId, int score, int result);

    // The installed reports, else the ones that send.
    static RoomReports& Get();
    // Null puts the sending ones back. Not owned.
    static void Install(RoomReports* reports);
};
