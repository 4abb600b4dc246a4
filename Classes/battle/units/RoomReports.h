#pragma once
// What the units and the battle report to the room: damage and status steps, deaths, pick-ups and
// the battle's end. They go to the game server; tests install a recorder.
class RoomReports {
public:
    virtual ~RoomReports() = default;

    virtual void HeroAttrStep(int kind, int value1, int value2, int target, int sender, int x, int y);
    virtual void DestroyHero(int seat, int sender, int killer);
    virtual void DestroyMonster(int monsterId, int sender, int killer);
    virtual void BattleReport(int battleType, int id, int roomId, int score, int result);
    // The local player's unit stands on a dropped item (drop index, cell word of its block).
    virtual void PickItem(int itemId, int dropIndex, int seat, int cellWord);

    // The installed reports, else the ones that send.
    static RoomReports& Get();
    // Null puts the sending ones back. Not owned.
    static void Install(RoomReports* reports);
};
