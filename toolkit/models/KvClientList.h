#pragma once
// The clients a model tells of its changes, each registered once and never owned.

#include <algorithm>
#include <vector>

template <typename Client> class KvClientList {
public:
    void Add(Client* client)
    {
        if (client && !Contains(client))
            m_clients.push_back(client);
    }
    void Remove(Client* client) { std::erase(m_clients, client); }
    bool Contains(const Client* client) const
    {
        return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
    }
    // Tells every client: a client told may unregister itself or another one, so the walk goes
    // over a copy and skips those gone.
    template <typename Tell> void Notify(Tell tell) const
    {
        const std::vector<Client*> clients = m_clients;
        for (Client* client : clients) {
            if (Contains(client))
                tell(*client);
        }
    }

private:
    std::vector<Client*> m_clients;
};
