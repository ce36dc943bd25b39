#pragma once

#include <string>
#include <vector>

namespace zuvelo::sim {

// What the simulator starts with, and returns to on every reset.
struct SimConfig
{
    std::string login = "zuvelo";
    std::string password = "heslo123";
    std::string credit = "100.00";
    std::string priceCz = "1.10";
    std::string priceSk = "1.50";
    std::string priceOther = "2.50";
    // Report statuses served one per query, the last one repeated (see the admin "delivery").
    std::string delivery = "1000,1";
    // Admin calls ("account?credit=5", "/admin/incoming?text=Ahoj") applied after each reset.
    std::vector<std::string> scenario;
};

}  // namespace zuvelo::sim
