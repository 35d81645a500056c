#pragma once
class Shop;
