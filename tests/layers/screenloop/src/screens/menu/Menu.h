#pragma once
class Menu;
