#pragma once
class Board;
